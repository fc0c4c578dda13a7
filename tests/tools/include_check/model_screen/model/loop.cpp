#include "results/results.h"
#include <QObject>
