#pragma once
// The clipboard picture and the frame hand-over between the frame selection
// window and the calibration and measurement screens.
//
// A captured frame goes on the clipboard, so the operator can paste it
// anywhere, and is also kept as the application's current captured frame: the
// screens that take "the frame just captured" read that copy, so another
// program that replaces the clipboard in between cannot change what is measured.
#include <QImage>
#include <QString>

namespace wl {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void clear() = 0;
    virtual void setPicture(const QImage& picture) = 0;
    virtual QImage picture() const = 0;  // a null image when it holds no picture
};

class SystemClipboard final : public Clipboard {
public:
    void clear() override;
    void setPicture(const QImage& picture) override;
    QImage picture() const override;
};


// Where a captured frame comes from: a frame of a video file. Unknown (frame
// 0) for a picture from elsewhere.
struct FrameSource {
    QString video;
    int frame = 0;
    bool known() const { return frame > 0; }
    bool operator==(const FrameSource&) const = default;
};

class FrameHandOver {
public:
    explicit FrameHandOver(Clipboard& clipboard) : clipboard_(clipboard) {}
    void clear() {
        clipboard_.clear();
        captured_ = QImage();
        source_ = {};
    }
    void capture(const QImage& frame, FrameSource source = {}) {
        captured_ = frame;
        source_ = std::move(source);
        clipboard_.setPicture(frame);
    }
    const QImage& capturedFrame() const { return captured_; }
    const FrameSource& capturedSource() const { return source_; }
    Clipboard& clipboard() { return clipboard_; }

private:
    Clipboard& clipboard_;
    QImage captured_;
    FrameSource source_;
};

}  // namespace wl
