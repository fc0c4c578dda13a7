#include "core/transform.h"
#include "platform/video_file.h"
#include <vector>
