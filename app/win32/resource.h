// Identifiers of the program's resources. Dialog templates take identifiers from 100 on,
// their controls from 1000 on.
#pragma once

#define IDI_FERROQUILL 1
