// The main program's resources carry the three template programs exactly as they were built.
#include "PluginResources.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

TEST(PluginResources, HoldTheBuiltTemplatesByteForByte) {
    const struct {
        const char* resource;
        const char* program;
    } templates[] = {{pluginresources::kSlideShow, "SlideShow.template"},
                     {pluginresources::kGreeting, "Fireworks.greeting"},
                     {pluginresources::kScreensaver, "Fireworks.lqplugin"}};
    for (const auto& t : templates) {
        QFile resource(QString::fromLatin1(t.resource));
        QFile built(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                    QString::fromLatin1(t.program));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << t.resource;
        ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << t.program;
        const QByteArray bytes = resource.readAll();
        EXPECT_GT(bytes.size(), 10000) << t.resource;
        EXPECT_TRUE(bytes == built.readAll()) << t.resource;
    }
}
