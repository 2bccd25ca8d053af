#include "avExt.h"
