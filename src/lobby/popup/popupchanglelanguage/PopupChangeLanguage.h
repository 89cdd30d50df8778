#pragma once

#include "lobby/popup/ContentGeneral.h"
#include "lobby/popup/kit/PopupArt.h"

namespace mirvo::lobby {

// The first-run language chooser: five languages with check marks and an
// Accept button. Building it marks the choice as offered, once per store.
class PopupChangeLanguage : public ContentGeneral {
public:
    struct Entry {
        QString code, icon, nameKey;
        std::shared_ptr<platform::Sprite> row;
        std::shared_ptr<platform::Image> check;
    };

    PopupChangeLanguage(IPreloader* preloader, PopupManager* popupManager);
    void onTouchRow(const QString& code);
    void onAccept();
    void cbHideComplete() override;
    // The Accept word of a tapped language, before upper-casing.
    static QString acceptWord(const QString& code);

    QString _initLanguageCode, _languageCodeCurrent;
    std::vector<Entry> entries; // selection first
    kit::LabelButton btnAccept;
    // Row codes top to bottom as built.
    QStringList shownOrder() const { return m_shown; }

protected:
    void teardown() override;
    void onUpdateLanguage(platform::Event*) override;

private:
    Entry* entry(const QString& code);
    QStringList m_shown;
};

} // namespace mirvo::lobby
