#include "avScanner.h"
