#include "avDataBase.h"
