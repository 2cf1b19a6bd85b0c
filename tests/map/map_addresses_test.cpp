// The map addresses: defaults, the user's settings file and the environment on top.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "map/leaflet_map.h"
#include "map/map_addresses.h"

using namespace korvane;

namespace {
QString WriteConf(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("Korvane.conf"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}
} // namespace

TEST(MapAddresses, DefaultsArePublicTilesAndNoUpdatePage)
{
    const MapAddresses a = LoadMapAddresses(QStringLiteral("/nonexistent/Korvane.conf"), QProcessEnvironment());
    EXPECT_EQ(a.terrainTiles, QStringLiteral("https://{s}.tile.opentopomap.org/{z}/{x}/{y}.png"));
    EXPECT_EQ(a.streetTiles, QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
    EXPECT_EQ(a.connectivityUrl, QStringLiteral("https://tile.openstreetmap.org/"));
    EXPECT_TRUE(a.updateUrl.isEmpty());
}

TEST(MapAddresses, FileThenEnvironment)
{
    QTemporaryDir dir;
    const QString conf = WriteConf(dir,
        "[Other]\nStreetTiles=http://wrong/{z}/{x}/{y}.png\n"
        "[maps]\n terraintiles = \"http://10.0.0.1:8080/t/{z}/{x}/{y}.png\"\n"
        "StreetTiles=http://{s}.street.example/{z}/{x}/{y}.png\nUpdateUrl=http://vendor.example/update/\n");
    MapAddresses a = LoadMapAddresses(conf, QProcessEnvironment());
    EXPECT_EQ(a.terrainTiles, QStringLiteral("http://10.0.0.1:8080/t/{z}/{x}/{y}.png"));
    EXPECT_EQ(a.streetTiles, QStringLiteral("http://{s}.street.example/{z}/{x}/{y}.png"));
    EXPECT_EQ(a.connectivityUrl, QStringLiteral("http://a.street.example/"));   // follows the street tiles
    EXPECT_EQ(a.updateUrl, QStringLiteral("http://vendor.example/update/"));

    QProcessEnvironment env;
    env.insert(QStringLiteral("KORVANE_CONNECTIVITY_URL"), QStringLiteral("http://127.0.0.1:9/connected/"));
    env.insert(QStringLiteral("KORVANE_UPDATE_URL"), QString());                // empty: no update check
    env.insert(QStringLiteral("KORVANE_STREET_TILES"), QStringLiteral("http://127.0.0.1:9/s/{z}/{x}/{y}.png"));
    a = LoadMapAddresses(conf, env);
    EXPECT_EQ(a.connectivityUrl, QStringLiteral("http://127.0.0.1:9/connected/"));
    EXPECT_TRUE(a.updateUrl.isEmpty());
    EXPECT_EQ(a.streetTiles, QStringLiteral("http://127.0.0.1:9/s/{z}/{x}/{y}.png"));
}

TEST(MapAddresses, UnusableValuesAreIgnored)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("KORVANE_TERRAIN_TILES"), QStringLiteral("http://host/no-placeholders.png"));
    env.insert(QStringLiteral("KORVANE_STREET_TILES"), QStringLiteral("file:///etc/{z}/{x}/{y}"));
    env.insert(QStringLiteral("KORVANE_UPDATE_URL"), QStringLiteral("javascript:alert(1)"));
    const MapAddresses a = LoadMapAddresses(QString(), env);
    const MapAddresses d = DefaultMapAddresses();
    EXPECT_EQ(a.terrainTiles, d.terrainTiles);
    EXPECT_EQ(a.streetTiles, d.streetTiles);
    EXPECT_TRUE(a.updateUrl.isEmpty());
}

// An address with escapes in it ("%2F") reaches the page as written: no value put into the
// script is taken for one of its placeholders.
TEST(MapAddresses, EscapesInAnAddressReachThePageAsWritten)
{
    MapAddresses addresses;
    addresses.terrainTiles = QStringLiteral("https://tiles.example/a%2Fb/%1/{z}/{x}/{y}.png");
    addresses.streetTiles = QStringLiteral("https://street.example/{z}/{x}/{y}.png?k=%2F%8");
    LeafletMap::View view;
    view.zoom = 12;
    const QString script = LeafletMap::DoMapScript(view, addresses, true, 3);
    EXPECT_TRUE(script.contains(QStringLiteral("terrainUrl:\"https://tiles.example/a%2Fb/%1/{z}/{x}/{y}.png\"")))
        << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("streetUrl:\"https://street.example/{z}/{x}/{y}.png?k=%2F%8\"")))
        << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral(",zoom:12,mapType:\"terrain\",controls:true,"))) << script.toStdString();
    EXPECT_TRUE(script.endsWith(QStringLiteral(",markers:3,tiles:true});"))) << script.toStdString();
    view.tiles = false;
    EXPECT_TRUE(LeafletMap::DoMapScript(view, addresses, true, 3).endsWith(QStringLiteral(",markers:3,tiles:false});")));
}
