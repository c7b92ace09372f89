/*
 * Checks which mounted drives are offered to a user, and the user's names. Mount tables are passed
 * in as text or as a file, so the expected lists do not depend on the machine; the calls on the
 * real table and the login name ask only for what holds anywhere.
 */
#include "platform/Account.h"
#include "platform/Volumes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(Volumes, DriveMountPointsFromAMountTable) {
    const QByteArray table =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw,nosuid 0 0\n"
        "/dev/sdb1 /run/media/ann/TESLA\\040DRIVE vfat rw,nosuid 0 0\n"
        "/dev/sdc1 /run/media/bob/OTHER vfat rw 0 0\n"
        "/dev/sdd1 /media/ann/CAM exfat rw 0 0\n"
        "/dev/sde1 /mnt ext4 rw 0 0\n"
        "/dev/sdf1 /mnt/usb\\134x vfat rw 0 0\n"
        "/dev/sdg1 /mnted vfat rw 0 0\n"
        "/dev/sdd1 /media/ann/CAM exfat rw 0 0\n"  // mounted twice: listed once
        "garbage\n"
        "\n";
    // Results keep the table's order, with octal escapes decoded: \040 is a space, \134 a
    // backslash. Another user's folder is left out, and so is /mnted, which merely begins like
    // /mnt.
    EXPECT_EQ(Volumes::parse(table, "ann"),
              (QStringList{"/run/media/ann/TESLA DRIVE", "/media/ann/CAM", "/mnt", "/mnt/usb\\x"}));
    // Without a user name only /media and /mnt count.
    EXPECT_EQ(Volumes::parse(table, "").size(), 3);
}

TEST(Volumes, ReadsATableFileAndAnswersNothingForAMissingOne) {
    QTemporaryDir dir;
    QFile file(dir.filePath("mounts"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("/dev/sdb1 /media/x/CAR vfat rw 0 0\n");
    // Closing writes out the buffered line, which the read by name below needs.
    file.close();
    EXPECT_EQ(Volumes::mounted(file.fileName()), QStringList{"/media/x/CAR"});
    EXPECT_TRUE(Volumes::mounted(dir.filePath("none")).isEmpty());
    // The real table reads without failing.
    Volumes::mounted();
}

TEST(Account, FullNameIsTheFirstPartOfTheCommentField) {
    EXPECT_EQ(Account::fullNameIn("Mary-Jane Smith,Room 4,555-1234,,"), "Mary-Jane Smith");
    EXPECT_EQ(Account::fullNameIn("MJ Smith"), "MJ Smith");
    // The part before the first comma is empty, and the later parts do not stand in for it.
    EXPECT_EQ(Account::fullNameIn(",,,"), "");
    EXPECT_EQ(Account::fullNameIn(""), "");
    EXPECT_FALSE(Account::loginName().isEmpty());
}
