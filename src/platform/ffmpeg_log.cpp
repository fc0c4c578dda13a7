/*
 * Routes FFmpeg's log through one callback that counts decoder errors into the ErrorCount a codec
 * context's opaque points at. Lines are passed on to FFmpeg's default printer only when
 * WAKELINE_FFMPEG_LOG is set. installLog sets this up once per process, however often it is
 * called.
 */
#include "platform/ffmpeg_handles.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

namespace wl::ff {
namespace {

bool echo = false;

void listen(void* object, int level, const char* format, va_list args) {
    if (object && level <= AV_LOG_ERROR) {
        // Every object FFmpeg logs for starts with a pointer to its AVClass.
        const AVClass* c = *static_cast<AVClass**>(object);
        const AVClassCategory category = c && c->get_category ? c->get_category(object) : AV_CLASS_CATEGORY_NA;
        if (category == AV_CLASS_CATEGORY_DECODER && std::strcmp(c->class_name, "AVCodecContext") == 0) {
            // Frame-threaded decoders log from copies of the context, which share `opaque`.
            auto* count = static_cast<ErrorCount*>(static_cast<AVCodecContext*>(object)->opaque);
            if (count && count->magic == ErrorCount::kMagic) count->errors.fetch_add(1);
        }
    }
    if (echo) av_log_default_callback(object, level, format, args);
}

}  // namespace

void installLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        echo = qEnvironmentVariableIsSet("WAKELINE_FFMPEG_LOG");
        av_log_set_level(echo ? AV_LOG_INFO : AV_LOG_ERROR);
        av_log_set_callback(listen);
    });
}

}  // namespace wl::ff
