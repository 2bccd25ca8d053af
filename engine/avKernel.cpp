#include "avKernel.h"
