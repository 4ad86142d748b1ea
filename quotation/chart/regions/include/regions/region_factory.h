// The regions that page views make by kind: the technical-analysis and the intraday trend
// regions so far; the other kinds are not made yet (none is given).
#pragma once

#include "chart/region_base.h"

class ChartRegionFactory : public RegionFactory {
  public:
    CCutBase* CreateRegion(const RegionRequest& request) override;
};

// Makes the process's page views use these regions.
void InstallChartRegions();
