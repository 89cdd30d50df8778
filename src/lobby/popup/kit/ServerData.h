#pragma once

// What popups read from the server's data: the one rule for links that may
// leave the app (mail bodies, banners, guide articles).
#include <QString>

namespace mirvo::lobby::kit {

// Only http or https addresses with a host may be opened from server texts.
bool isOpenableLink(const QString& url);
// Opens the address outside the app when it passes the rule above.
bool openLink(const QString& url);

} // namespace mirvo::lobby::kit
