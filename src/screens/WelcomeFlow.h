#pragma once
#include "screens/CarPicker.h"
#include "screens/IntroView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>


// Decides whether the welcome plays over the window and in which form (the full welcome, the
// quick logo, or nothing), whether the vehicle picker comes first, and plays it: the logo, then
// the 3D scene for the "cybertruck" when its model can be read and a graphics card draws it
// (made ready while the logo plays), else the 2D scene.
//
// Settings are read afresh on every start(): "intro" ("always", "once" or "never"; none counts
// as "once"), "introPlayed" (a full welcome has begun) and "car" (the vehicle id). The window
// creates one flow at launch over its content view and calls start() at launch and from its
// menu; it should not start one while introView() is set. Main thread only.
class WelcomeFlow : public QObject {
    Q_OBJECT
public:
    explicit WelcomeFlow(QWidget* content, QObject* parent = nullptr);

    // The first name of the captions; none gives an empty name.
    std::function<QString()> firstName;
    // Called once an intro view has taken itself off the screen, after the content view has
    // the keyboard focus again.
    std::function<void()> onFinish;
    // The car model; empty when the application has none.
    QString model = defaultModel();
    // The model among the application's resources, or empty when it was not built in.
    static QString defaultModel();

    // Unforced, shows nothing a second time in one run, nor with "intro" "never" or while the
    // desktop asks for less motion; `ask` shows the picker first whatever "car" holds.
    void start(bool force, bool ask);

    IntroView* introView() const { return intro_; }
    CarPicker* picker() const { return picker_; }
    bool seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(const QString& vehicle, bool quick);

    QPointer<QWidget> content_;
    QPointer<IntroView> intro_;
    QPointer<CarPicker> picker_;
    bool seen_ = false;
};
