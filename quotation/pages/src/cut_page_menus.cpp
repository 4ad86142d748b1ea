#include "pages/cut_page.h"

void CViewCutPage::BuildContextMenu(int, int, int) {}

int CViewCutPage::ShowChartMenu(int, int, int, int) { return 0; }
