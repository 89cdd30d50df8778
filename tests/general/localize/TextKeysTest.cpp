// Every text key a module's code looks up exists in all five language files
// of the table it is looked up in. The sources are scanned, so a key added
// to code without its texts fails here instead of showing as a raw key.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

const QString kSource = QStringLiteral(MIRVO_SOURCE_DIR);
const QStringList kLanguages = {"vi", "en", "ph", "km", "my"};

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The argument text of a call whose "(" is at `open`: up to the matching ")".
QString callArguments(const QString& code, qsizetype open)
{
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return code.mid(open + 1, i - open - 1);
        }
    }
    return {};
}

QStringList literals(const QString& text)
{
    static const QRegularExpression lit(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QStringList out;
    for (auto it = lit.globalMatch(text); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

struct Lookup {
    QString table;    // the module whose language files answer
    QString function; // a lookup whose string-literal arguments are keys
    QString folder;   // where its callers live
};

// table -> key -> first file that uses it
using Uses = std::map<QString, std::map<QString, QString>>;

void scan(const Lookup& l, Uses& uses)
{
    const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(").arg(l.function));
    QDirIterator it(kSource + "/" + l.folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString code = readAll(path);
        for (auto m = call.globalMatch(code); m.hasNext();) {
            const auto match = m.next();
            for (const QString& key : literals(callArguments(code, match.capturedEnd() - 1)))
                uses[l.table].emplace(key, QDir(kSource).relativeFilePath(path));
        }
    }
}

Uses scanSources()
{
    Uses uses;
    const Lookup lookups[] = {
        // The general table: the hub's own texts, read by every module.
        {"Preloader", "textGeneral", "src"},
        {"Preloader", "generalText", "src/game"},
        {"Preloader", "upperGeneral", "src/game"},
        {"LoadingScene", "textLoading", "src"},
        // The plugin's helpers all look up its own table.
        {"Plugin", "text", "src/plugin"},
    };
    for (const Lookup& l : lookups)
        scan(l, uses);

    // textModule("<module>", "<key>") anywhere.
    const QRegularExpression module(QStringLiteral(R"re(\btextModule\s*\(\s*(?:QStringLiteral\()?"(\w+)"\)?\s*,\s*(?:QStringLiteral\()?"(\w+)")re"));
    // Error keys the device pickers hand to their callers, who show them
    // from the general table.
    const QRegularExpression constant(QStringLiteral(R"re(\bKEY_\w+\s*=\s*QStringLiteral\("(\w+)"\))re"));
    QDirIterator it(kSource + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString code = readAll(path);
        const QString rel = QDir(kSource).relativeFilePath(path);
        for (auto m = module.globalMatch(code); m.hasNext();) {
            const auto match = m.next();
            uses[match.captured(1)].emplace(match.captured(2), rel);
        }
        if (rel.startsWith("src/game/device/"))
            for (auto m = constant.globalMatch(code); m.hasNext();)
                uses["Preloader"].emplace(m.next().captured(1), rel);
    }
    return uses;
}

} // namespace

TEST(TextKeys, EveryKeyTheCodeUsesIsInAllFiveLanguagesOfItsModule)
{
    const Uses uses = scanSources();
    // The scan itself works: known keys of each table are found.
    ASSERT_TRUE(uses.count("Preloader") && uses.at("Preloader").count("ConnectionTimeout"));
    ASSERT_TRUE(uses.at("Preloader").count("up_avatar_no_permission"));
    ASSERT_TRUE(uses.count("LoadingScene") && uses.at("LoadingScene").count("text_loading"));
    ASSERT_TRUE(uses.count("Plugin") && uses.at("Plugin").count("plugin_text_fishing_progress_title"));

    for (const auto& [table, keys] : uses) {
        for (const QString& lang : kLanguages) {
            const QString file = QStringLiteral("%1/assets/%2/language/%3.json").arg(kSource, table, lang);
            const QJsonObject texts = QJsonDocument::fromJson(readAll(file).toUtf8()).object();
            ASSERT_FALSE(texts.isEmpty()) << file.toStdString();
            for (const auto& [key, where] : keys)
                EXPECT_TRUE(texts.value(key).isString() && !texts.value(key).toString().isEmpty())
                    << table.toStdString() << "/" << lang.toStdString() << ".json lacks \"" << key.toStdString()
                    << "\" (used in " << where.toStdString() << ")";
        }
    }
}
