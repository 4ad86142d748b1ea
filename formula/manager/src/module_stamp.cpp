// The version stamp of the formula library (readers find it in the file).
#include "common/ui/module_stamp.h"

TAV_MODULE_STAMP("公式管理动态库", "D014.00.01.65")
