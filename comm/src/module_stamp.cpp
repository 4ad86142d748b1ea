// The version stamp of the communication library (readers find it in the file).
#include "common/ui/module_stamp.h"

TAV_MODULE_STAMP("通讯管理动态库", "L014.00.01.36")
