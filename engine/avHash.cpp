#include "avHash.h"
