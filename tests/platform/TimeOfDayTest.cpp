/*
 * Checks the clock text of a time of day in two passes. The first compares exact output for chosen
 * locales whose own formats differ in zone, day period, padding, digits or wording. The second
 * goes through the locales Qt knows and tests only rules that hold for each: hours, minutes and
 * seconds are present, and no zone, bracket or outer space is left.
 */
#include "platform/TimeOfDay.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

// Minutes and seconds below ten show the zero padding, and 13 and 1 o'clock tell 24-hour from
// 12-hour forms. The night hour shows whether hours are padded too: "1:05:09" for es_ES,
// "01:05:09" for eu_ES.
TEST(TimeOfDay, EachLocaleWritesHoursMinutesAndSecondsOnly) {
    struct Case { const char* locale; const char* afternoon; const char* night; };
    for (const Case& c : {
             Case{"es_ES", "13:05:09", "1:05:09"},        // long form "H:mm:ss (t)"
             Case{"ca_ES", "13:05:09", "1:05:09"},
             Case{"eu_ES", "13:05:09", "01:05:09"},
             Case{"hr_HR", "13:05:09", "01:05:09"},
             Case{"fa_IR", "۱۳:۰۵:۰۹", "۱:۰۵:۰۹"},
             Case{"zh_TW", "下午1:05:09", "上午1:05:09"},  // "Bh:mm:ss [t]": B is a day period
             Case{"zh_CN", "13:05:09", "01:05:09"},       // zone first: "t HH:mm:ss"
             Case{"fr_CA", "13 h 05 min 09 s", "01 h 05 min 09 s"},
             Case{"ja_JP", "13:05:09", "1:05:09"},        // wordy long form "H時mm分ss秒"
             Case{"ko_KR", "오후 1:05:09", "오전 1:05:09"},
             Case{"ar_EG", "١:٠٥:٠٩ م", "١:٠٥:٠٩ ص"},
             Case{"sq_AL", "1:05:09 e pasdites", "1:05:09 e paradites"},  // "h:mm:ss AP, t"
             Case{"de_DE", "13:05:09", "01:05:09"},
             Case{"en_US", "1:05:09 PM", "1:05:09 AM"},
             Case{"C", "13:05:09", "01:05:09"},
         }) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(TimeOfDay::text(QTime(13, 5, 9), locale), QString::fromUtf8(c.afternoon)) << c.locale;
        EXPECT_EQ(TimeOfDay::text(QTime(1, 5, 9), locale), QString::fromUtf8(c.night)) << c.locale;
    }
}

TEST(TimeOfDay, NoLocaleLeavesAZoneBracketsOrAnUnknownLetter) {
    // Quoted text in a pattern is printed as it stands, so its letters are not fields. Removing it
    // from "HH 'h' mm" leaves no h that could pass for an hour field.
    const QRegularExpression quoted(QStringLiteral("'[^']*'"));
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString pattern = TimeOfDay::pattern(locale);
        const QString fields = QString(pattern).remove(quoted);
        EXPECT_TRUE(fields.contains(u's') && fields.contains(u'm') && fields.contains(u'h', Qt::CaseInsensitive))
            << qPrintable(locale.name() + u' ' + pattern);
        EXPECT_FALSE(fields.contains(u't') || fields.contains(u'B')) << qPrintable(locale.name() + u' ' + pattern);
        const QString text = TimeOfDay::text(QTime(13, 5, 9), locale);
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[()\\[\\]{}]")))) << qPrintable(locale.name() + u' ' + text);
        // Taking a zone off either end of a pattern could leave the space that parted it from the
        // time.
        EXPECT_EQ(text, text.trimmed()) << qPrintable(locale.name());
    }
}
