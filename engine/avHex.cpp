#include "avHex.h"
