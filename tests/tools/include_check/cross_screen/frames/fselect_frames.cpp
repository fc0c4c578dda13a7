#include "frames/fselect.h"
#include "measure/measure.h"
