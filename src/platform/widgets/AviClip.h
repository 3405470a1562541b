// AviClip: an animation label that plays the frames of an uncompressed AVI file on a timer,
// with the reader that checks such a file and decodes its frames.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QString>
#include <QTimer>

namespace platform {

// The frames of a clip and the time each one is shown.
struct AviFrames {
    QList<QImage> frames;
    int intervalMs = 100;
};

class AviClip : public QLabel {
    Q_OBJECT
public:
    explicit AviClip(QWidget* xParent = nullptr);

    // Reads every frame of the clip at xPath; false (with the clip closed) when the file is
    // missing or is not an uncompressed AVI video this reader understands.
    bool Open(const QString& xPath);
    // Shows the first frame and steps through the frames, looping, while the event loop runs.
    // Does nothing when no clip is open.
    void Play();
    void Stop();
    void Close();

    bool IsOpen() const { return !clip_.frames.isEmpty(); }
    bool IsPlaying() const { return timer_.isActive(); }
    int FrameCount() const { return int(clip_.frames.size()); }
    int CurrentFrame() const { return frame_; }
    // Why the last Open failed, for diagnostics; empty after a successful one.
    QString LastError() const { return error_; }

    // Decodes an AVI file held in memory. Checks every size and offset before using it;
    // accepts one video stream of uncompressed 8-bit (palette), 24-bit or 32-bit frames.
    static bool ReadFrames(const QByteArray& xData, AviFrames& xClip, QString& xError);

private:
    void ShowFrame(int xIndex);

    AviFrames clip_;
    QTimer timer_;
    int frame_ = 0;
    QString error_;
};

} // namespace platform
