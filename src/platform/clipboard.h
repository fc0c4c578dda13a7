#pragma once
// The clipboard picture and the frame hand-over between the frame selection
// window and the calibration and measurement screens.
//
// A captured frame goes on the clipboard, so the operator can paste it
// anywhere, and is also kept as the application's current captured frame: the
// screens that take "the frame just captured" read that copy, so another
// program that replaces the clipboard in between cannot change what is measured.
#include <QImage>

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


class FrameHandOver {
public:
    explicit FrameHandOver(Clipboard& clipboard) : clipboard_(clipboard) {}
    void clear() {
        clipboard_.clear();
        captured_ = QImage();
    }
    void capture(const QImage& frame) {
        captured_ = frame;
        clipboard_.setPicture(frame);
    }
    const QImage& capturedFrame() const { return captured_; }
    Clipboard& clipboard() { return clipboard_; }

private:
    Clipboard& clipboard_;
    QImage captured_;
};

}  // namespace wl
