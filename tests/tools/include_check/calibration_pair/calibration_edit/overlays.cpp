#include "calibration/grid_setup.h"
