#pragma once

#include <QString>

namespace mirvo::lobby {

// One message of the news ticker. A feed message fills only the title; a
// winner message also names the player and the amount; a non-empty
// currency is the row's last part and a link that opens its own text.
class BroadCastModel {
public:
    BroadCastModel() = default;
    BroadCastModel(QString title, QString displayName = {}, QString coin = {}, QString currency = {})
        : title(std::move(title)), displayName(std::move(displayName)), coin(std::move(coin)),
          currency(std::move(currency))
    {
    }
    QString title;
    QString displayName;
    QString coin;
    QString currency;
};

} // namespace mirvo::lobby
