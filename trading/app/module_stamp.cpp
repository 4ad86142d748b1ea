// The version stamp of the trading client (readers find it in the file).
#include "common/ui/module_stamp.h"

TAV_MODULE_STAMP("交易客户端主程序", "T014.00.00.01")
