/*
 * Declares four display parts that an owner feeds with JSON and hears back from through public
 * callback fields, which may stay unset. Wheel takes its rows through update before spin, and
 * cbSpinComplete hands back the same result object that PanelWheelFooter::animate reads its
 * amounts from. The parts that run tweens have a dispose that takes them off the shared juggler.
 */
#pragma once

// The daily wheel's components: the prize wheel, the result strip, the
// seven-day sign-in bar and the VIP bonus table. None of them calls the server.
#include "general/contract/IPreloader.h"
#include "general/utils/TweenCoinUtils.h"
#include "platform/display/Image.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/Tween.h"
#include "platform/runtime/Async.h"
#include "platform/spine/SkeletonAnimation.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <optional>
#include <vector>

namespace mirvo::lobby {

class Wheel : public platform::Sprite {
public:
    explicit Wheel(IPreloader* preloader);
    ~Wheel() override;

    static constexpr double SPIN_SECONDS = 4;
    static constexpr double STOP_SECONDS = 1;
    static constexpr double LABEL_RADIUS = 100;

    // The prize's angle from the top, clockwise: sectors π/4 apart for up to
    // eight prizes (the first π/8 right of the top), π/8 apart otherwise.
    static double angleOf(int index, int count);
    // Up to 9999 grouped, above that short (10K, 10K5, 5M).
    static QString amountText(double amount);

    void update(const QJsonArray& rows);
    void spin(const QJsonObject& result);
    void stopImmediately();
    void dispose();

    // isStop is true when stopImmediately cut the turn short. Not called for a result whose prize
    // is not among the rows.
    std::function<void(const QJsonObject& result, bool isStop)> cbSpinComplete;

    // Uses the same limit at which angleOf changes from eight to sixteen sectors.
    bool isSixteen() const { return m_rows.size() > 8; }
    bool hasPendingStop() const { return m_pending.has_value(); }
    std::shared_ptr<platform::TextField> labelOf(const QString& rrid) const;
    const std::vector<std::shared_ptr<platform::TextField>>& labels() const { return m_labels; }

private:
    struct Stop {
        QJsonObject result;
        // The resting rotation in radians, without the extra whole turns: minus the prize's angle.
        double target = 0;
        int index = 0;
    };
    void turnTo(double end, double seconds, bool isStop, Stop stop);
    void blink(int index);
    void stopTurning();

    IPreloader* m_hub;
    QJsonArray m_rows;
    std::shared_ptr<platform::Image> m_bg, m_frame;
    std::vector<std::shared_ptr<platform::TextField>> m_labels;
    // Set by spin; emptied by stopImmediately and dispose.
    std::optional<Stop> m_pending;
    platform::TweenPtr m_turn;
    platform::TweenPtr m_blink;
    // Ended by dispose and by the destructor, since the callbacks it wraps capture this.
    platform::LifetimeGuard m_guard;
};

class PanelWheelFooter : public platform::Sprite {
public:
    explicit PanelWheelFooter(IPreloader* preloader);
    ~PanelWheelFooter() override;

    // Off ignores taps, Stop asks for the running spin to end, and Collect accepts a single tap
    // and falls back to Off.
    enum class Mode { Off, Stop, Collect };
    void showBtnStopWheel();
    void animate(const QJsonObject& result);
    void dispose();

    std::function<void()> cbTouchBtnCollect, cbTouchBtnStopWheel, cbTouchBtnHint;

    Mode mode() const { return m_mode; }
    std::shared_ptr<platform::Sprite> btnCollect;
    std::shared_ptr<platform::Image> btnText, btnCover;
    std::shared_ptr<platform::Sprite> btnHint;
    // Basic award, VIP bonus, login bonus, total.
    std::vector<std::shared_ptr<platform::TextField>> counters;
    std::vector<std::shared_ptr<platform::TextField>> headings;
    // Same indexes as counters; an entry is null when its effect could not be created.
    std::vector<platform::SkeletonAnimationPtr> chips;
    void onUpdateLanguage();

private:
    void onButton();
    // Borrowed, not owned. It is used again after construction, for texts, textures and the sound.
    IPreloader* m_hub;
    Mode m_mode = Mode::Off;
    std::vector<std::unique_ptr<TweenCoinUtils>> m_counts;
    platform::LifetimeGuard m_guard;
};

class PanelDailyBonus : public platform::Sprite {
public:
    explicit PanelDailyBonus(IPreloader* preloader);
    ~PanelDailyBonus() override;
    static constexpr int DAYS = 7;
    // day is the number of days to mark, not an index; the last one marked is the one that pulses.
    void updateDayLogin(const QJsonArray& coinPLus, int day = 1);
    void dispose();

    std::vector<std::shared_ptr<platform::TextField>> percents;
    std::vector<std::shared_ptr<platform::Image>> ticks, fills;
    // The last entry of ticks, or null while no day is marked.
    std::shared_ptr<platform::Image> pulsing;

private:
    double slotX(int i) const;
    IPreloader* m_hub;
    std::shared_ptr<platform::Image> m_bar;
    platform::TweenPtr m_pulse;
};

class PanelHintVip : public platform::Sprite {
public:
    explicit PanelHintVip(IPreloader* preloader);
    static QString levelName(int vin, bool vietnamese);
    void update(const QJsonArray& rows);

    // Index of the yellow row, set by update; -1 means no row is marked.
    int highlighted = -1;
    std::vector<std::shared_ptr<platform::TextField>> names, values;
    double panelHeight() const { return m_height; }

private:
    void drawPanel(double height);
    IPreloader* m_hub;
    std::shared_ptr<platform::Image> m_panel;
    // Follows the number of rows once update has run.
    double m_height = 206;
};

} // namespace mirvo::lobby
