#include "core/report.h"
#include <QString>
#include <string>
