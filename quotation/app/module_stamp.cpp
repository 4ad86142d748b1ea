// The version stamp of the quotation client (readers find it in the file).
#include "common/ui/module_stamp.h"

TAV_MODULE_STAMP("客户端主程序", "E014.00.02.08")
