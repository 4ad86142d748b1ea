// The version stamp of the updater (readers find it in the file).
#include "common/ui/module_stamp.h"

TAV_MODULE_STAMP("升级程序", "U014.00.00.12")
