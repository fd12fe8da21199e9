// Signed manifests: the signature file's strict reading, the check's outcomes, the tamper
// matrix against the real server with the launcher's worker (each row leaves the installation
// byte for byte unchanged), a publish racing with the launcher, and the operator tool.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <map>
#include <thread>

#include "tests/surec_durumu.h"
#include "tests/yardimci.h"
#include "updater/durum.h"
#include "updater/imza.h"
#include "updater/isci.h"
#include "updater/tekrar.h"

namespace fs = std::filesystem;

namespace {

using guncelleme::dogrulama;
using yardimci::dosya_oku;
using yardimci::dosya_yaz;
using yardimci::komut;

struct anahtar_cifti {
    guncelleme::acik_anahtar acik{};
    guncelleme::gizli_anahtar gizli{};
    anahtar_cifti() { crypto_sign_keypair(acik.data(), gizli.data()); }
};

TEST(Imza, TheFileIsReadStrictly) {
    guncelleme::imza_kaydi k;
    k.sira = 1733700000;
    k.bitis = 1790000000;
    k.imzalar.assign(2, guncelleme::imza_baytlari{});
    k.imzalar[0].fill(0xAB);
    k.imzalar[1].fill(0xCD);
    const std::string metin = guncelleme::imza_metni(k);
    guncelleme::imza_kaydi okunan;
    ASSERT_TRUE(guncelleme::imza_coz(metin, okunan));
    EXPECT_EQ(okunan.sira, k.sira);
    EXPECT_EQ(okunan.bitis, k.bitis);
    EXPECT_EQ(okunan.imzalar, k.imzalar);
    std::string crlf = metin;
    for (size_t p = 0; (p = crlf.find('\n', p)) != std::string::npos; p += 2) crlf.insert(p, "\r");
    EXPECT_TRUE(guncelleme::imza_coz(crlf, okunan));
    EXPECT_EQ(okunan.liste, "dosyalar-linux.txt");
    const std::string hex(128, 'a'), bas = "morvatan-imza 2\nliste dosyalar-linux.txt\n";
    for (const std::string& kotu :
         {std::string(""), "morvatan-imza 1\nsira 1\nbitis 0\nimza " + hex + "\n",  // names no manifest
          "morvatan-imza 2\nliste \nsira 1\nbitis 0\nimza " + hex + "\n",
          "morvatan-imza 2\nliste a b\nsira 1\nbitis 0\nimza " + hex + "\n",
          bas + "sira +1\nbitis 0\nimza " + hex + "\n", bas + "sira 1\nbitis 0\nimza " + hex.substr(1) + "\n",
          bas + "sira 1\nbitis 0\nimza " + hex.substr(1) + "g\n",
          bas + "sira 99999999999999999999\nbitis 0\nimza " + hex + "\n",
          bas + "sira 1\nbitis 0\nimza " + hex + "\nfazla\n", bas + "sira 1\nimza " + hex + "\n",
          bas + "sira  1\nbitis 0\nimza " + hex + "\n", bas + "sira 1\nbitis 0\n",  // no signature at all
          bas + "sira 1\nbitis 0\n" + [&] {  // more signatures than keys a launcher may hold
              std::string s;
              for (int i = 0; i < 5; ++i) s += "imza " + hex + "\n";
              return s;
          }()}) {
        guncelleme::imza_kaydi dokunulmadi;
        dokunulmadi.sira = 77;
        EXPECT_FALSE(guncelleme::imza_coz(kotu, dokunulmadi)) << kotu;
        EXPECT_EQ(dokunulmadi.sira, 77u);
    }
}

TEST(Imza, EveryOutcomeOfTheCheck) {
    ASSERT_GE(sodium_init(), 0);
    anahtar_cifti a, baska;
    const std::string liste = "morvatan-liste 1\n" + std::string(64, 'c') + " 3 a\n";
    guncelleme::imza_kaydi k;
    k.sira = 500;
    k.bitis = 2000;
    guncelleme::imzala(liste, k, a.gizli);
    const guncelleme::anahtar_listesi A{a.acik}, B{baska.acik}, AB{baska.acik, a.acik};
    EXPECT_EQ(guncelleme::dogrula(liste, k, A, 500, 1999), dogrulama::TAMAM);  // equal sequence: same manifest again
    EXPECT_EQ(guncelleme::dogrula(liste, k, A, 0, 2000), dogrulama::TAMAM);
    EXPECT_EQ(guncelleme::dogrula(liste, k, B, 0, 0), dogrulama::GECERSIZ);
    EXPECT_EQ(guncelleme::dogrula(liste, k, AB, 0, 0), dogrulama::TAMAM);  // one trusted key is enough
    EXPECT_EQ(guncelleme::dogrula(liste + " ", k, A, 0, 0), dogrulama::GECERSIZ);
    EXPECT_EQ(guncelleme::dogrula(liste, k, A, 501, 0), dogrulama::ESKI);
    EXPECT_EQ(guncelleme::dogrula(liste, k, A, 0, 2001), dogrulama::SURESI_DOLMUS);
    guncelleme::imza_kaydi degisik = k;
    degisik.imzalar[0][10] ^= 1;
    EXPECT_EQ(guncelleme::dogrula(liste, degisik, A, 0, 0), dogrulama::GECERSIZ);
    degisik = k;
    degisik.sira = 501;  // the sequence is signed too
    EXPECT_EQ(guncelleme::dogrula(liste, degisik, A, 0, 0), dogrulama::GECERSIZ);
    degisik = k;
    degisik.bitis = 0;  // and so is the expiry
    EXPECT_EQ(guncelleme::dogrula(liste, degisik, A, 0, 3000), dogrulama::GECERSIZ);
    degisik = k;
    degisik.liste = "dosyalar-windows.txt";  // and the manifest's name
    EXPECT_EQ(guncelleme::dogrula(liste, degisik, A, 0, 0), dogrulama::GECERSIZ);
    degisik.imzalar.clear();
    guncelleme::imzala(liste, degisik, a.gizli);  // true, but for another platform's manifest
    EXPECT_EQ(guncelleme::dogrula(liste, degisik, A, 0, 0), dogrulama::BASKA_LISTE);

    // A key change: signed by the old key and the new one, trusted by a launcher that holds
    // either; the key list of the setting reads one to four keys and nothing else.
    guncelleme::imza_kaydi iki = k;
    guncelleme::imzala(liste, iki, baska.gizli);
    EXPECT_EQ(guncelleme::dogrula(liste, iki, A, 0, 0), dogrulama::TAMAM);
    EXPECT_EQ(guncelleme::dogrula(liste, iki, B, 0, 0), dogrulama::TAMAM);
    guncelleme::anahtar_listesi okunan;
    const std::string h(64, 'a');
    EXPECT_TRUE(guncelleme::anahtarlar_coz(h + " " + std::string(64, 'b'), okunan));
    EXPECT_EQ(okunan.size(), 2u);
    for (const std::string& kotu : {std::string(""), h + " ", " " + h, h + "  " + h, h + " " + h + " " + h + " " + h + " " + h})
        EXPECT_FALSE(guncelleme::anahtarlar_coz(kotu, okunan)) << kotu;
    EXPECT_EQ(okunan.size(), 2u);
}

std::map<std::string, std::string> kurulum_icerigi(const std::string& dizin) {
    std::map<std::string, std::string> icerik;
    for (const auto& e : fs::recursive_directory_iterator(dizin))
        if (e.is_regular_file()) icerik[e.path().string()] = dosya_oku(e.path().string());
    return icerik;
}

struct ImzaliGuncelleme : yardimci::SurecTesti {
    yardimci::gecici_dizin kurulum, sunucu_dizini, anahtarlar;
    yardimci::dizin_degistir burada{kurulum.yol};
    yardimci::test_sunucusu sunucu{sunucu_dizini.yol};
    std::string acik, gizli_dosya;
    const std::string liste_araci = MORVATAN_LISTE;

    void SetUp() override {
        yardimci::SurecTesti::SetUp();
        gizli_dosya = anahtarlar.yol + "/gizli.anahtar";
        acik = komut(liste_araci + " --anahtar-uret " + gizli_dosya);
        acik.pop_back();
        sunucu.dosya("oyun.pak", "yeni oyun");
        sunucu.dosya("veri/harita.dat", "yeni harita");
        imzala("--sira 100");
    }
    void imzala(const std::string& ek = "", const std::string& anahtar = "") {
        komut(liste_araci + " --imzala " + (anahtar.empty() ? gizli_dosya : anahtar) + " " + sunucu.kok + " 2.0 " + ek);
    }
    int calistir(const std::string& anahtar, const std::string& taban = "") {
        guncelleme::calis(sunucu.adres(), "MorvatanLauncher", anahtar, taban);
        return guncelleme::durum.load();
    }
    // Runs with the key and expects a refusal that leaves every file as it was.
    void reddedilmeli(const std::string& metin, const std::string& anahtar = "", const std::string& taban = "") {
        const auto once = kurulum_icerigi(kurulum.yol);
        EXPECT_EQ(calistir(anahtar.empty() ? acik : anahtar, taban), guncelleme::BASARISIZ);
        EXPECT_EQ(guncelleme::mesaj_al(), metin);
        EXPECT_TRUE(kurulum_icerigi(kurulum.yol) == once) << metin;
    }
};

TEST_F(ImzaliGuncelleme, TheTamperMatrix) {
    dosya_yaz("oyun.pak", "eski oyun");
    const std::string liste = dosya_oku(sunucu.kok + "/dosyalar-linux.txt");
    const std::string imza = dosya_oku(sunucu.kok + "/dosyalar-linux.txt.imza");

    std::string degisik = liste;
    degisik[degisik.find(' ') - 1] ^= 1;  // one byte of a digest
    sunucu.dosya("dosyalar-linux.txt", degisik);
    reddedilmeli("Güncelleme listesi doğrulanamadı (imza gecersiz).");
    sunucu.dosya("dosyalar-linux.txt", liste);

    degisik = imza;
    degisik[degisik.size() - 5] = degisik[degisik.size() - 5] == '0' ? '1' : '0';
    sunucu.dosya("dosyalar-linux.txt.imza", degisik);
    reddedilmeli("Güncelleme listesi doğrulanamadı (imza gecersiz).");

    const std::string baska = anahtarlar.yol + "/baska.anahtar";
    komut(liste_araci + " --anahtar-uret " + baska);
    imzala("--sira 100", baska);
    reddedilmeli("Güncelleme listesi doğrulanamadı (imza gecersiz).");

    fs::remove(sunucu.kok + "/dosyalar-linux.txt.imza");
    reddedilmeli("Güncelleme listesi doğrulanamadı (imza yok).");

    imzala("--sira 100");
    reddedilmeli("Güncelleme listesi doğrulanamadı (imza gecersiz).", std::string(64, '0'));  // a key nobody holds
    reddedilmeli("Güncelleme listesi doğrulanamadı (imza gecersiz).", "kisa");               // no key at all

    // Expired: a signature whose expiry lies in the past.
    guncelleme::gizli_anahtar g{};
    std::string hex = dosya_oku(gizli_dosya);
    hex.pop_back();
    ASSERT_EQ(sodium_hex2bin(g.data(), g.size(), hex.data(), hex.size(), nullptr, nullptr, nullptr), 0);
    guncelleme::imza_kaydi k;
    k.sira = 100;
    k.bitis = int64_t(std::time(nullptr)) - 60;
    guncelleme::imzala(liste, k, g);
    sunucu.dosya("dosyalar-linux.txt.imza", guncelleme::imza_metni(k));
    reddedilmeli("Güncelleme listesi doğrulanamadı (suresi dolmus).");
    // Signed with the same key for another platform's manifest, and a newer one at that.
    k.bitis = 0;
    k.sira = 200;
    k.liste = "dosyalar-windows.txt";
    k.imzalar.clear();
    guncelleme::imzala(liste, k, g);
    sunucu.dosya("dosyalar-linux.txt.imza", guncelleme::imza_metni(k));
    reddedilmeli("Güncelleme listesi doğrulanamadı (baska bir listenin imzasi).");

    // A fresh installation built from release 101 is never served release 100; and a
    // sequence that cannot be recorded fails the run rather than leaving the floor behind.
    imzala("--sira 100 --zorla");  // below the other platform's 200, on purpose
    reddedilmeli("Güncelleme listesi doğrulanamadı (eski liste).", "", "101");
    fs::create_directories("guncelleme.sira/dolu");
    reddedilmeli("Dosya yazılamadı: guncelleme.sira");
    fs::remove_all("guncelleme.sira");

    // The valid pair updates; then an older signed manifest is refused.
    imzala("--sira 100 --gecerlilik 2");
    ASSERT_EQ(calistir(acik), guncelleme::GUNCEL) << guncelleme::mesaj_al();
    EXPECT_EQ(dosya_oku("oyun.pak"), "yeni oyun");
    EXPECT_EQ(dosya_oku("guncelleme.sira"), "100\n");
    ASSERT_EQ(calistir(acik), guncelleme::GUNCEL);  // the same manifest again: equal sequence
    sunucu.dosya("oyun.pak", "geri alinmis oyun");
    imzala("--sira 99 --zorla");  // an operator who means it
    reddedilmeli("Güncelleme listesi doğrulanamadı (eski liste).");
}

// The main server's port is closed and the first backup answers 503: the second backup serves
// the release, and the status line will name it. A backup is trusted no more than the main
// server: a manifest it signed with another key is refused all the same.
TEST_F(ImzaliGuncelleme, ABackupServesWhenTheMainServerIsDownAndEarnsNoTrustOfItsOwn) {
    guncelleme::tekrar_olcegi_koy(0.01);
    yardimci::test_sunucusu mesgul;
    mesgul.hata("503:1000", "dosyalar-linux.txt");
    const std::string yedekler = "  " + mesgul.adres() + " " + sunucu.adres().substr(0, sunucu.adres().size() - 1);
    const guncelleme::kaynak k{"http://127.0.0.1:1/", guncelleme::adresleri_ayir(yedekler), acik, "", 0};
    ASSERT_EQ(k.yedekler.size(), 2u);
    guncelleme::calis(k, "MorvatanLauncher");
    ASSERT_EQ(guncelleme::durum.load(), guncelleme::GUNCEL) << guncelleme::mesaj_al();
    EXPECT_EQ(dosya_oku("oyun.pak"), "yeni oyun");
    EXPECT_EQ(guncelleme::yedek_al(), "127.0.0.1:" + std::to_string(sunucu.port));
    EXPECT_EQ(mesgul.istekler(), "dosyalar-linux.txt\n");  // passed over at once, not waited for
    EXPECT_EQ(guncelleme::sunucu_adi("https://ad:sifre@yedek.ornek:8080/guncelleme/"), "yedek.ornek:8080");

    sunucu.dosya("oyun.pak", "sahte oyun");
    const std::string baska = anahtarlar.yol + "/baska.anahtar";
    komut(liste_araci + " --anahtar-uret " + baska);
    imzala("--sira 200", baska);
    const auto once = kurulum_icerigi(kurulum.yol);
    guncelleme::calis(k, "MorvatanLauncher");
    EXPECT_EQ(guncelleme::durum.load(), guncelleme::BASARISIZ);
    EXPECT_EQ(guncelleme::mesaj_al(), "Güncelleme listesi doğrulanamadı (imza gecersiz).");
    EXPECT_TRUE(kurulum_icerigi(kurulum.yol) == once);
}

// A pair that fails its check is fetched again through the backups: the main server served a
// damaged manifest, then went down, and the backup serves the release. A signature no server
// could serve is said to be unreachable, not missing.
TEST_F(ImzaliGuncelleme, TheSecondFetchOfABadPairGoesThroughTheBackups) {
    guncelleme::tekrar_olcegi_koy(0.01);
    yardimci::test_sunucusu ana;
    std::string bozuk = dosya_oku(sunucu.kok + "/dosyalar-linux.txt");
    bozuk[bozuk.find(' ') - 1] ^= 1;
    ana.dosya("dosyalar-linux.txt", bozuk);
    ana.dosya("dosyalar-linux.txt.imza", dosya_oku(sunucu.kok + "/dosyalar-linux.txt.imza"));
    ana.hata("sonra503:1", "dosyalar-linux.txt");
    guncelleme::calis(guncelleme::kaynak{ana.adres(), {sunucu.adres()}, acik, "", 0}, "MorvatanLauncher");
    ASSERT_EQ(guncelleme::durum.load(), guncelleme::GUNCEL) << guncelleme::mesaj_al();
    EXPECT_EQ(dosya_oku("oyun.pak"), "yeni oyun");
    EXPECT_EQ(guncelleme::yedek_al(), "127.0.0.1:" + std::to_string(sunucu.port));

    sunucu.hata("503:1000", "dosyalar-linux.txt.imza");
    reddedilmeli("Güncelleme sunucusuna ulaşılamadı (sunucuya ulasilamadi)");
}

TEST_F(ImzaliGuncelleme, WithoutAKeyABrokenSignatureIsIgnored) {
    sunucu.dosya("dosyalar-linux.txt.imza", "bozuk\n");
    ASSERT_EQ(calistir(""), guncelleme::GUNCEL) << guncelleme::mesaj_al();
    EXPECT_EQ(dosya_oku("oyun.pak"), "yeni oyun");
    EXPECT_FALSE(fs::exists("guncelleme.sira"));
    EXPECT_EQ(sunucu.istekler().find("imza"), std::string::npos);  // not even fetched
}

// An operator publishes again and again while launchers fetch: a launcher may meet a new
// manifest with the old signature, but it never acts on such a pair.
TEST_F(ImzaliGuncelleme, APublishUnderWayIsNeverActedOnHalfway) {
    std::atomic<bool> dur{false};
    std::thread yayinci([&] {
        for (int i = 0; !dur.load(); ++i) {
            // Files go in whole, as an operator's copy would (never rewritten under the server).
            dosya_yaz(sunucu_dizini.yol + "/surum.yeni", std::to_string(i % 2));
            fs::rename(sunucu_dizini.yol + "/surum.yeni", sunucu.kok + "/surum.txt");
            komut(liste_araci + " --imzala " + gizli_dosya + " " + sunucu.kok + " " + std::to_string(i % 2) + " >/dev/null");
        }
    });
    int guncel = 0, gecersiz = 0;
    for (int tur = 0; tur < 40; ++tur) {
        const int d = calistir(acik);
        if (d == guncelleme::GUNCEL) {
            ++guncel;
            const std::string surum = guncelleme::surum_al();
            EXPECT_TRUE(surum == "0" || surum == "1" || surum == "2.0") << surum;  // 2.0: before the first loop
        } else {
            const std::string m = guncelleme::mesaj_al();
            // A pair caught twice in the middle of a publish, or a file replaced after the
            // manifest was read: both leave the installation as it was.
            EXPECT_TRUE(m == "Güncelleme listesi doğrulanamadı (imza gecersiz)." ||
                        m.rfind("İndirme başarısız: surum.txt", 0) == 0)
                << m;
            gecersiz += m.find("imza") != std::string::npos;
        }
    }
    dur = true;
    yayinci.join();
    EXPECT_GT(guncel, 0);
    std::printf("guncel %d, imza gecersiz %d of 40\n", guncel, gecersiz);
}

TEST(ListeAraci, KeysAreMadeOnceAndPrivately) {
    yardimci::gecici_dizin d;
    const std::string arac = MORVATAN_LISTE, dosya = d.yol + "/gizli";
    int durum = -1;
    const std::string acik = komut(arac + " --anahtar-uret " + dosya, &durum);
    EXPECT_EQ(durum, 0);
    EXPECT_EQ(acik.size(), 65u);
    struct stat st;
    ASSERT_EQ(stat(dosya.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string ilk = dosya_oku(dosya);
    komut(arac + " --anahtar-uret " + dosya + " 2>/dev/null", &durum);
    EXPECT_EQ(durum, 1);
    EXPECT_EQ(dosya_oku(dosya), ilk);  // never overwritten

    fs::create_directories(d.yol + "/site");
    dosya_yaz(d.yol + "/site/a.txt", "a");
    komut(arac + " --imzala " + dosya + " " + d.yol + "/site 1.0 --sira 7 >/dev/null", &durum);
    EXPECT_EQ(durum, 0);
    EXPECT_EQ(dosya_oku(d.yol + "/site/dosyalar-linux.txt").find("imza"), std::string::npos);  // not listed
    EXPECT_EQ(komut(arac + " --dogrula " + acik.substr(0, 64) + " " + d.yol + "/site", &durum), "dogru: 1 dosya, sira 7\n");
    EXPECT_EQ(durum, 0);
    dosya_yaz(d.yol + "/site/a.txt", "b");
    komut(arac + " --dogrula " + acik.substr(0, 64) + " " + d.yol + "/site 2>/dev/null", &durum);
    EXPECT_EQ(durum, 1);
    // A key change: signed with the old key and the new one, the folder checks under either,
    // and under the pair a launcher holding both keys would use.
    const std::string yeni_dosya = d.yol + "/yeni";
    std::string yeni = komut(arac + " --anahtar-uret " + yeni_dosya);
    yeni.pop_back();
    dosya_yaz(d.yol + "/site/a.txt", "a");
    komut(arac + " --imzala " + dosya + " " + d.yol + "/site 1.1 --ek-anahtar " + yeni_dosya + " --sira 8 >/dev/null", &durum);
    EXPECT_EQ(durum, 0);
    for (const std::string& anahtar : {acik.substr(0, 64), yeni, "'" + yeni + " " + acik.substr(0, 64) + "'"})
        EXPECT_EQ(komut(arac + " --dogrula " + anahtar + " " + d.yol + "/site 2>/dev/null", &durum), "dogru: 1 dosya, sira 8\n")
            << anahtar;
    // days x 86400 past 64 bits would sign an expiry in the past (or none)
    const std::string cikti = komut(arac + " --imzala " + dosya + " " + d.yol + "/site --gecerlilik 99999999999 2>&1", &durum);
    EXPECT_EQ(durum, 2);
    EXPECT_NE(cikti.find("--gecerlilik en cok 36500 gun"), std::string::npos) << cikti;
}

}  // namespace
