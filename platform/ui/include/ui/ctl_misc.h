// The smaller common controls as thin objects over their windows (see ui/controls.h): tab
// control, progress bar, slider, spin button, date and time picker, month calendar and
// animation, one header each.
#pragma once

#include "ui/ctl_animate.h"
#include "ui/ctl_datetime.h"
#include "ui/ctl_monthcal.h"
#include "ui/ctl_progress.h"
#include "ui/ctl_slider.h"
#include "ui/ctl_spin.h"
#include "ui/ctl_tab.h"
