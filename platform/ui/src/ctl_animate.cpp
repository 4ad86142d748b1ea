// The animation control: a picture file the toolkit can animate (GIF), or a busy indicator
// for video clips, which the layer does not play.
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QTimer>

#include "base/path.h"
#include "ctl_host.h"
#include "ui/input.h"
#include "ui/system.h"

namespace ui::ctl {
namespace {

// Shows either a movie in a label or a ring of fading dots, both laid over one box widget and both
// hidden until something is opened. ACM_OPEN stops and drops what was there, then tries the new
// file as a movie and falls back to the dots. ACM_PLAY, ACM_STOP and the autoplay style go through
// Play and Stop, which compare the playing state before and after, so that the owner hears about
// real changes. The dots are driven by a timer, whose running state is also their playing state.
class Busy : public QWidget {
  public:
    Busy() {
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // Twelve steps of 80 ms make one turn in 960 ms.
            step_ = (step_ + 1) % 12;
            update();
        });
    }
    void Start() { timer_.start(); }
    void Stop() {
        timer_.stop();
        // The timer is already off here, so this last repaint draws nothing and clears the dots.
        update();
    }
    bool Running() const { return timer_.isActive(); }

  protected:
    void paintEvent(QPaintEvent*) override {
        if (!timer_.isActive()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int d = std::min(width(), height());
        const QPointF c(width() / 2.0, height() / 2.0);
        const double rad = d * 0.35, dot = std::max(1.5, d * 0.07);
        for (int i = 0; i < 12; ++i) {
            const double a = (i * 30.0) * 3.14159265 / 180.0;
            QColor col = palette().color(QPalette::WindowText);
            // The dot at step_ is fully clear and the one just behind it the strongest. With step_
            // 3, dot 3 gets 0, dot 4 gets 1/12 and dot 2 gets 11/12, so the bright end follows the
            // step round.
            col.setAlphaF(((i - step_ + 12) % 12) / 12.0);
            p.setBrush(col);
            p.setPen(Qt::NoPen);
            p.drawEllipse(c + QPointF(std::cos(a) * rad, std::sin(a) * rad), dot, dot);
        }
    }

  private:
    QTimer timer_;
    int step_ = 0;
};

class AnimateCtl : public Control {
  protected:
    QWidget* MakeWidget(const CREATESTRUCT&) override {
        auto* box = new QWidget;
        label_ = new QLabel(box);
        label_->setAlignment(Qt::AlignCenter);
        busy_ = new Busy;
        busy_->setParent(box);
        label_->hide();
        busy_->hide();
        return box;
    }
    bool TakesFocusOnClick() const override { return false; }
    void OnResized() override {
        const QRect c = ClientQRect();
        if (label_) label_->setGeometry(c);
        if (busy_) busy_->setGeometry(c);
    }
    bool Playing() const {
        return (movie_ && movie_->state() == QMovie::Running) || (busy_ && busy_->Running());
    }
    void Play() {
        const bool was = Playing();
        if (movie_) {
            movie_->start();
        } else if (busy_) {
            busy_->show();
            busy_->Start();
        }
        // A Play while already playing sends nothing, and neither does a movie that fails to
        // start.
        if (!was && Playing()) Command(ACN_START);
    }
    void Stop() {
        const bool was = Playing();
        // Pausing keeps the current frame on show, and a later start() goes on from there.
        if (movie_) movie_->setPaused(true);
        if (busy_) busy_->Stop();
        if (was) Command(ACN_STOP);
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* r) override {
        if (!label_) return false;
        switch (message) {
            case WM_CREATE:
                OnResized();
                return false;
            case ACM_OPEN: {
                // Comes before the movie is deleted, because Stop needs it to see that something
                // was playing and send ACN_STOP.
                Stop();
                if (movie_) {
                    // The label lets go of the movie before it is deleted.
                    label_->setMovie(nullptr);
                    delete movie_;
                    movie_ = nullptr;
                }
                label_->hide();
                busy_->hide();
                opened_ = lParam != 0;
                if (!opened_) {
                    *r = 1;  // closed
                    return true;
                }
                // A value that fits in 16 bits is a resource number, not a pointer, and must not
                // be read as a path. It gets the busy indicator.
                if (std::uintptr_t(lParam) > 0xFFFF) {
                    std::string path;
                    if (!base::NativePath(UnpackPtr<const char>(lParam), &path)) path.clear();
                    auto* m = new QMovie(QString::fromStdString(path));
                    if (m->isValid()) {
                        movie_ = m;
                        label_->setMovie(m);
                        label_->show();
                    } else {
                        delete m;
                    }
                }
                if (!movie_) busy_->show();
                if (Style() & ACS_AUTOPLAY) Play();
                *r = 1;
                return true;
            }
            case ACM_PLAY:
                if (opened_) Play();
                (void)wParam;
                *r = opened_ ? 1 : 0;
                return true;
            case ACM_STOP:
                Stop();
                *r = 1;
                return true;
            case ACM_ISPLAYING:
                *r = Playing() ? 1 : 0;
                return true;
            default:
                return false;
        }
    }

  private:
    QLabel* label_ = nullptr;
    Busy* busy_ = nullptr;
    QMovie* movie_ = nullptr;
    bool opened_ = false;
};

const bool kRegistered = [] {
    // Runs during static initialisation, so the class is known before main starts.
    RegisterControlClass(ANIMATE_CLASS, CS_PARENTDC, COLOR_3DFACE + 1, IDC_ARROW,
                         [] { return std::make_unique<AnimateCtl>(); });
    return true;
}();

}  // namespace
}  // namespace ui::ctl
