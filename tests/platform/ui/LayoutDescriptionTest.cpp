/*
 * Parses layout records without building any display objects and checks the tree, the canvas
 * setting with its defaults, the error texts and the accepted colour forms. parse() returns a
 * value that tests false on failure and puts the reason in the optional error string.
 */
#include "platform/ui/LayoutDescription.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(LayoutDescription, ReadsTreeSettingAndVersion)
{
    const QByteArray json = R"({
      "version": "2.0",
      "setting": {"canvasColor": "#102030", "width": 1024, "height": 568},
      "layout": {"cls": "LayoutGroup", "params": {"name": "root", "width": 640},
        "customParams": {"tweens": {"show": {"time": 0.2}}},
        "children": [
          {"cls": "Label", "constructorParams": ["hello"], "params": {"name": "txtTitle"}},
          {"cls": "Image", "constructorParams": [{"texture": "bg"}], "children": [{"cls": "Quad"}]}
        ]}
    })";
    QString err;
    auto d = LayoutDescription::parse(json, &err);
    ASSERT_TRUE(d) << err.toStdString();
    EXPECT_EQ(d->version, "2.0");
    EXPECT_EQ(d->setting.canvasColor, 0x102030u);
    EXPECT_EQ(d->setting.width, 1024);
    EXPECT_EQ(d->layout.cls, "LayoutGroup");
    EXPECT_EQ(d->layout.name(), "root");
    EXPECT_TRUE(d->layout.customParams.value("tweens").isObject());
    // Must hold before the children are indexed below.
    ASSERT_EQ(d->layout.children.size(), 2u);
    EXPECT_EQ(d->layout.children[0].constructorParams.at(0).toString(), "hello");
    // Every step down adds its own index to the path, so an error deep in a record can point at
    // its node.
    EXPECT_EQ(d->layout.children[1].children[0].path, "layout.children[1].children[0]");

    // With no "setting" at all the canvas falls back to 1280 x 720. The error argument may be left
    // out.
    auto defaults = LayoutDescription::parse(QByteArray(R"({"layout": {"cls": "Sprite"}})"));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->setting.width, 1280);
    EXPECT_EQ(defaults->setting.height, 720);
}

TEST(LayoutDescription, MalformedRecordsNameTheNode)
{
    // Each text is only a part of the expected message. In the fourth case the first child is
    // valid and the second is the number 5, so the path must end in [1].
    struct Case {
        const char* json;
        const char* where;
    } cases[] = {
        {"[1]", "not a JSON object"},
        {R"({"version": "2.0"})", "without \"layout\""},
        {R"({"layout": {"params": {}}})", "layout: node without"},
        {R"({"layout": {"cls": "A", "children": [{"cls": "B"}, 5]}})", "layout.children[1]"},
        {R"({"layout": {"cls": "A", "children": {}}})", "\"children\" must be a list"},
        {R"({"layout": {"cls": "A", "params": {"name": 3}}})", "\"name\" must be a text"},
        {R"({"layout": {"cls": "A"}, "setting": {"canvasColor": "red"}})", "canvasColor"},
        {R"({"layout": {"cls": "A"}, "setting": {"width": 0}})", "canvas size"},
    };
    for (const auto& c : cases) {
        QString err;
        EXPECT_FALSE(LayoutDescription::parse(QByteArray(c.json), &err)) << c.json;
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.where))) << err.toStdString();
    }
}

TEST(LayoutDescription, ColourForms)
{
    // A colour may be a plain number or a text with the prefix 0x or #. Eight digits carry alpha
    // in the top byte, so #80FF0000 is half-transparent red. Too few digits, a missing prefix or a
    // negative number give no colour.
    EXPECT_EQ(layoutColor(QJsonValue(0x808080)), 0x808080u);
    EXPECT_EQ(layoutColor(QJsonValue("0xFF00FF")), 0xFF00FFu);
    EXPECT_EQ(layoutColor(QJsonValue("#80FF0000")), 0x80FF0000u);
    EXPECT_FALSE(layoutColor(QJsonValue("#12")));
    EXPECT_FALSE(layoutColor(QJsonValue("FF00FF")));
    EXPECT_FALSE(layoutColor(QJsonValue(-1)));
}
