/*
 * Scrolls ticker messages as rows of labels through a clipped window. showDistance takes a free
 * record from the pool, has buildRow lay out the labels and puts a tween on the main juggler. When
 * that tween ends, onComplete starts the next message and then frees the finished record.
 * _panelText points at the newest row, and its position decides whether another message may start.
 * The queue is filled through getNewData, so that callback has to be set before the first message
 * is shown.
 */
#include "lobby/components/broadcast/LobbyBroadCast.h"

#include "general/contract/ILanguageManager.h"
#include "general/contract/IPreloader.h"
#include "general/localize/Localize.h"
#include "general/state/AppInfo.h"
#include "general/widgets/ButtonUtils.h"
#include "lobby/Lobby.h"
#include "lobby/data/LobbyManifest.h"
#include "platform/display/Juggler.h"

#include <algorithm>
#include <cmath>

namespace mirvo::lobby {

namespace {

const QString FONT_DEFAULT = QStringLiteral("Angkor");
const QString FONT_VI = QStringLiteral("UTM Helve");
const QString FONT_KM = QStringLiteral("KhmerOS");

enum class Style { Title, Name, Amount };

platform::TextFormatPtr rowFormat(Style style, const QString& font)
{
    return platform::leftTextFormat(
        font, 20, style == Style::Title ? QColor(0xFFFFFF) : style == Style::Name ? QColor(0xFF0000) : QColor(0xEADF16));
}

enum class Script { Khmer, Myanmar, Vietnamese, Other };

// The first match wins, so a text that mixes scripts counts as Khmer before Myanmar and as Myanmar
// before Vietnamese.
Script scriptOf(const QString& text)
{
    if (Localize::detectLanguage(text, Localize::LANG_CODE_KHMER()))
        return Script::Khmer;
    if (Localize::detectLanguage(text, Localize::LANG_CODE_MYANMAR()))
        return Script::Myanmar;
    if (Localize::detectLanguage(text, Localize::LANG_CODE_VIETNAM()))
        return Script::Vietnamese;
    return Script::Other;
}

// The font of a style for a text written in a script.
QString fontForScript(Style style, Script script)
{
    if (script == Script::Khmer)
        return style == Style::Name ? FONT_DEFAULT : FONT_KM;
    if (script == Script::Vietnamese)
        return FONT_VI;
    return FONT_DEFAULT;
}

// The width starts at 0 and follows the text, since the label sizes itself horizontally and does
// not wrap; buildRow reads it to place the next label. Touch is off here, and buildRow turns it on
// again for a link.
std::shared_ptr<platform::TextField> makeLabel(const QString& text, const platform::TextFormatPtr& format)
{
    auto label = std::make_shared<platform::TextField>(0, LobbyBroadCast::ROW_HEIGHT, text, format);
    label->setWordWrap(false);
    label->setAutoSize(platform::TextField::AutoSize::Horizontal);
    label->setTouchable(false);
    return label;
}

} // namespace

LobbyBroadCast::LobbyBroadCast(IPreloader* preloader) : _preloader(preloader)
{
    _panelMask = std::make_shared<platform::Sprite>();
    _panelMask->setClipRect(QRectF(0, 0, WIDTH, HEIGHT));
    addChild(_panelMask);
}

LobbyBroadCast::~LobbyBroadCast()
{
    for (Record& r : _arrPanel)
        if (r.tween)
            platform::Juggler::main().remove(r.tween.get());
}

void LobbyBroadCast::setWindowWidth(double width)
{
    // Clamped to 0..WIDTH: 900 gives 670 and -20 gives 0.
    _panelMask->setClipRect(QRectF(0, 0, std::clamp(width, 0.0, double(WIDTH)), HEIGHT));
}

void LobbyBroadCast::setRowCentre(double y) { m_rowCentre = y; }

double LobbyBroadCast::windowWidth() const { return _panelMask->clipRect() ? _panelMask->clipRect()->width() : WIDTH; }

// Every verb ends in a space because buildRow puts the amount directly behind it. A code that
// matches none of the four gets the English verb.
QString LobbyBroadCast::verbFor(const QString& code)
{
    AppInfo& app = AppInfo::getInstance();
    if (code == app.LANG_CODE_KHMER())
        return QStringLiteral("ទទួល ");
    if (code == app.LANG_CODE_MYANMAR())
        return QStringLiteral("လက်ခံသည်။ ");
    if (code == app.LANG_CODE_PHILIPPINES())
        return QStringLiteral("tumanggap ");
    if (code == app.LANG_CODE_VIETNAM())
        return QStringLiteral("nhận được ");
    return QStringLiteral("receive ");
}

// The count can pass one: once the newest row has moved far enough left, showDistance may start
// another while the first is still leaving.
int LobbyBroadCast::busyRows() const
{
    int n = 0;
    for (const Record& r : _arrPanel)
        n += r.complete ? 0 : 1;
    return n;
}

void LobbyBroadCast::showDistance(const QString& title, const QString& displayName, const QString& coin,
                                  const QString& currency)
{
    // The first call pulls the feed even if its own message is then dropped below.
    if (newData) {
        if (getNewData)
            getNewData(_listData);
        newData = false;
    }
    // The newest row's tail must have reached x = 570 (START_X 770 less a gap of 200) before
    // another row may start behind it.
    if (_panelText && _panelText->x() + _panelText->width() + 200 > START_X)
        return;

    // This reference holds only until the pool grows, since push_back may move the records, so no
    // step below may call takeRecord.
    Record& record = takeRecord();
    record.panel = buildRow(BroadCastModel(title, displayName, coin, currency));
    _panelMask->addChild(record.panel);
    _panelText = record.panel;
    _curIdx = record.id;

    _panelText->setPosition(START_X, 0);
    const double w = _panelText->width();
    // The time follows the row's width so that long and short rows move at nearly the same speed:
    // a row 330 wide takes (770 + 330) / 55 = 20 s.
    if (!record.tween)
        record.tween = std::make_shared<platform::Tween>(_panelText, (START_X + w) / SPEED);
    else
        record.tween->reset(_panelText, (START_X + w) / SPEED);
    record.tween->animate(QStringLiteral("x"), -w - 10);
    const int id = record.id;
    // The pool outlives every tween it starts (the destructor takes them off
    // the clock), so the step reaches this window only while it lives.
    record.tween->onComplete = [this, id] { onComplete(id); };
    platform::Juggler::main().add(record.tween);
}

// Reuses the first finished record, or adds one whose id is its index. Records are never erased,
// so an id stays valid for the window's life.
LobbyBroadCast::Record& LobbyBroadCast::takeRecord()
{
    for (Record& r : _arrPanel)
        if (r.complete) {
            r.complete = false;
            return r;
        }
    Record r;
    r.id = int(_arrPanel.size());
    r.complete = false;
    _arrPanel.push_back(std::move(r));
    return _arrPanel.back();
}

std::shared_ptr<platform::Sprite> LobbyBroadCast::buildRow(const BroadCastModel& m)
{
    AppInfo& app = AppInfo::getInstance();
    const QString lang = app.getKeyLanguage();
    const bool vi = lang == app.LANG_CODE_VIETNAM();
    const Script titleScript = scriptOf(m.title);

    auto row = std::make_shared<platform::Sprite>();
    auto title = makeLabel(m.title + QLatin1Char(' '), rowFormat(Style::Title, fontForScript(Style::Title, titleScript)));
    auto name = makeLabel(m.displayName + QLatin1Char(' '), rowFormat(Style::Name, vi ? FONT_VI : FONT_DEFAULT));
    const QString verbFont = lang == app.LANG_CODE_KHMER() ? FONT_KM : vi ? FONT_VI : FONT_DEFAULT;
    // Without a player's name there is no verb either, and an empty label adds no width to the
    // row.
    auto verb = makeLabel(m.displayName.isEmpty() ? QString() : verbFor(lang), rowFormat(Style::Title, verbFont));
    auto coin = makeLabel(m.coin, rowFormat(Style::Amount, vi ? FONT_VI : FONT_DEFAULT));
    auto link = makeLabel(m.currency, rowFormat(Style::Amount, fontForScript(Style::Amount, titleScript)));
    title->setName(QStringLiteral("title"));
    name->setName(QStringLiteral("name"));
    verb->setName(QStringLiteral("verb"));
    coin->setName(QStringLiteral("coin"));
    link->setName(QStringLiteral("link"));

    double x = 0;
    // Labels are placed left to right by measured width. Title and name carry a trailing space, so
    // in a feed message the blank name still takes the width of that space.
    for (const auto& label : {title, name, verb, coin, link}) {
        label->setX(x);
        x += label->text().isEmpty() ? 0 : label->width();
        row->addChild(label);
    }
    // Each label's glyphs are centred on the strip's middle line: the faces
    // of the scripts sit at different heights in their line boxes (Khmer
    // high, Vietnamese low), so fixed offsets by script leave them off centre.
    for (const auto& label : {title, name, verb, coin, link}) {
        // A blank label has no glyphs to measure and stays at y = 0. Otherwise, with a row centre
        // of 30 and glyphs centred at 26.4, the label moves down by round(3.6) = 4.
        const QRectF ink = label->text().trimmed().isEmpty() ? QRectF() : label->inkBounds();
        label->setY(ink.isEmpty() ? 0 : std::round(m_rowCentre - ink.center().y()));
    }

    if (!m.currency.isEmpty()) {
        link->setTouchable(true);
        // A raw pointer keeps the handler from owning the label that it is attached to.
        platform::TextField* raw = link.get();
        ButtonUtils::addTap(link, [raw] {
            const QString url = raw->text();
            // Only web addresses leave the application.
            if (url.isEmpty() || LobbyManifest::isReview() || !Lobby::isUsableAddress(url))
                return;
            AppInfo::getInstance().openUrl(url, QStringLiteral("_blank"));
        });
    }
    return row;
}

// Without a language manager the text key itself is shown. Without a configured address the link
// is empty, and buildRow then makes nothing tappable.
BroadCastModel LobbyBroadCast::welcome() const
{
    AppInfo& app = AppInfo::getInstance();
    ILanguageManager* texts = _preloader ? _preloader->languageManager() : nullptr;
    const QString title = texts ? texts->textGame(QStringLiteral("key_events_welcome")) : QStringLiteral("key_events_welcome");
    const QJsonObject outLink = _preloader ? _preloader->getConfigData().value("OUT_LINK").toObject() : QJsonObject();
    const QString link = app.getKeyLanguage() == app.LANG_CODE_VIETNAM() ? outLink.value("LinkTelegramVi").toString()
                                                                         : outLink.value("LinkTelegram").toString();
    return BroadCastModel(title, {}, {}, link);
}

// The next row starts before the finished record is released. Otherwise takeRecord could hand out
// the record whose tween is still running this callback, and its onComplete would be replaced in
// the middle of the call. Rows that follow one another therefore alternate between ids 0 and 1.
void LobbyBroadCast::onComplete(int id)
{
    if (!_listData.isEmpty()) {
        const BroadCastModel next = _listData.takeFirst();
        showDistance(next.title, next.displayName, next.coin, next.currency);
    } else {
        const BroadCastModel w = welcome();
        showDistance(w.title, w.displayName, w.coin, w.currency);
        // The queue is empty here, so appending the feed cannot double its messages; they run
        // after the welcome row.
        if (getNewData)
            getNewData(_listData);
    }
    // The record is looked up by id again because showDistance may have grown the pool and moved
    // the records.
    for (Record& r : _arrPanel)
        if (r.id == id) {
            release(r);
            break;
        }
}

void LobbyBroadCast::release(Record& r)
{
    if (r.tween)
        platform::Juggler::main().remove(r.tween.get());
    if (r.panel) {
        // _panelText usually points at a newer row by now and must then be left alone.
        if (_panelText == r.panel)
            _panelText.reset();
        r.panel->removeFromParent(true);
        r.panel.reset();
    }
    // Marks the record as free for takeRecord. Its tween object is kept, and showDistance resets
    // it for the next row.
    r.complete = true;
}

void LobbyBroadCast::clear() { _listData.clear(); }

// Cuts the running row short and starts the next message at once, then fills the queue afresh.
void LobbyBroadCast::onUpdateLanguage()
{
    if (_panelText) {
        for (Record& r : _arrPanel)
            if (r.panel == _panelText && r.tween)
                platform::Juggler::main().remove(r.tween.get());
        _panelText->setVisible(false);
        // With no newest row the distance test in showDistance passes, so the replacement starts
        // even if the old row had only just appeared.
        _panelText.reset();
        onComplete(_curIdx);
    }
    // getNewData appends, so the queue is emptied first to keep messages from standing in it
    // twice.
    _listData.clear();
    if (getNewData)
        getNewData(_listData);
}

} // namespace mirvo::lobby
