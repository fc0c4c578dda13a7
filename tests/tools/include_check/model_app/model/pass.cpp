#include "app/session.h"
#include <QString>
