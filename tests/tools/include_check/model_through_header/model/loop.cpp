#include "platform/player.h"
#include <QTimer>
