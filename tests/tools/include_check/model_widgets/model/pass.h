#include <QObject>
#include <QWidget>
