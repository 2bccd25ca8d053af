#include "avTypes.h"
