#include "lobby/popup/ContentRegistry.h"

namespace mirvo::lobby {

void installDefaultContents(std::map<QString, ContentFactory>& table);

std::map<QString, ContentFactory>& ContentRegistry::table()
{
    static std::map<QString, ContentFactory> t = [] {
        std::map<QString, ContentFactory> defaults;
        installDefaultContents(defaults);
        return defaults;
    }();
    return t;
}

void ContentRegistry::set(const QString& field, ContentFactory factory) { table()[field] = std::move(factory); }

void ContentRegistry::restoreDefaults()
{
    table().clear();
    installDefaultContents(table());
}

bool ContentRegistry::has(const QString& field) { return table().count(field) > 0; }

ContentPtr ContentRegistry::make(const QString& field, IPreloader* preloader, PopupManager* manager,
                                 const ContentArgs& args)
{
    auto it = table().find(field);
    if (it == table().end() || !it->second)
        return nullptr;
    ContentPtr c = it->second(preloader, manager, args);
    if (c)
        c->field = field;
    return c;
}

} // namespace mirvo::lobby
