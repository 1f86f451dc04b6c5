// The protected store's device identifier through a real JVM: the phone's Java side reads
// it once per process from the application context, and the store keeps the first real one
// it gets, so records written with or without an activity load at the next launch.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "JavaTestSupport.h"
#include "TempDir.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "services/AdUtils.h"
#include "services/InfoUtils.h"

using namespace jnitest;
using engine::FileUtils;
using engine::SettingsStore;

namespace {

constexpr const char* kPhoneNx = "com/vexelgames/vexel/PhoneNx";

void callStaticVoid(const char* cls, const char* method) {
    JNIEnv* e = env();
    jclass c = findClass(cls);
    e->CallStaticVoidMethod(c, e->GetStaticMethodID(c, method, "()V"));
    e->DeleteLocalRef(c);
}

void setStaticBool(const char* cls, const char* field, bool value) {
    JNIEnv* e = env();
    jclass c = findClass(cls);
    e->SetStaticBooleanField(c, e->GetStaticFieldID(c, field, "Z"), value ? JNI_TRUE : JNI_FALSE);
    e->DeleteLocalRef(c);
}

int javaReads() {
    JNIEnv* e = env();
    jclass c = findClass(kPhoneNx);
    jint n = e->CallStaticIntMethod(c, e->GetStaticMethodID(c, "reads", "()I"));
    e->DeleteLocalRef(c);
    return n;
}

class StoreIdentifier : public ::testing::Test {
protected:
    // Started once, from the first test's own set-up: a failed suite set-up would leave
    // the tests to run on without a JVM.
    void SetUp() override {
        if (!vm()) {
            ASSERT_TRUE(startJava());
        }
        javabridge::setJavaVM(vm(), kPhoneNx);
        setStaticBool(kPhoneNx, "old", false);
        setStaticBool(kPhoneNx, "throwing", false);
        FileUtils::getInstance()->setWritableDirectory(dir.path());
        newProcess();
    }
    void TearDown() override {
        EXPECT_FALSE(pendingJavaException());
        InfoUtils::destroyInstance();
        SettingsStore::destroyInstance();
        javabridge::setJavaVM(vm(), javabridge::kDefaultUtilsClass);
    }
    // What the next launch sees: both sides start afresh, the files stay.
    void newProcess() {
        InfoUtils::destroyInstance();
        SettingsStore::destroyInstance();
        callStaticVoid(kPhoneNx, "startProcess");
    }
    InfoUtils* store() { return InfoUtils::getInstance(); }
    std::string token() { return SettingsStore::getInstance()->getStringForKey("VexelInfoBase", ""); }
    std::string boundTo(const std::string& id) {
        Data bytes;
        FileUtils::readFile(dir.file("VexelInfoBase.plist"), &bytes);
        return InfoUtils::tokenForBytes(std::string(bytes.begin(), bytes.end()), id);
    }
    using Data = engine::Data;
    TempDir dir;
};

}  // namespace

// Writing with no activity attached, then loading with one: the identifier needs no
// activity, and the Java side reads it once however often it is asked.
TEST_F(StoreIdentifier, WrittenWithoutAnActivityLoadsWithOne) {
    ASSERT_TRUE(store()->setStringForKey("Base", "coins", "1234"));
    ASSERT_TRUE(store()->setStringForKey("Game", "saved", "7|0|0|10|10|0|1,|"));
    EXPECT_EQ(token(), boundTo("android-id-1"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(AdUtils::getMobileId(), "android-id-1");
    EXPECT_EQ(javaReads(), 1);

    newProcess();
    callStaticVoid(kPhoneNx, "attachActivity");
    EXPECT_EQ(store()->stringForKey("Base", "coins"), "1234");
    EXPECT_EQ(store()->stringForKey("Game", "saved"), "7|0|0|10|10|0|1,|");
}

// A Java side that answers "" without an activity (as the phone's did) or whose call
// fails: the store never loses a record to it.
TEST_F(StoreIdentifier, AnEmptyOrFailingAnswerCostsNoRecord) {
    setStaticBool(kPhoneNx, "old", true);
    // Written while no activity was attached: tokens for the empty identifier.
    ASSERT_TRUE(store()->setStringForKey("Base", "coins", "1234"));
    EXPECT_EQ(token(), boundTo(""));
    newProcess();
    callStaticVoid(kPhoneNx, "attachActivity");
    EXPECT_EQ(store()->stringForKey("Base", "coins"), "1234") << "loads with the real identifier";
    ASSERT_TRUE(store()->setStringForKey("Base", "coins", "1300"));
    EXPECT_EQ(token(), boundTo("android-id-1")) << "and is bound to it from then on";

    // Real, then empty: the activity goes, the tokens keep the real identifier.
    setStaticBool(kPhoneNx, "activityAttached", false);
    ASSERT_TRUE(store()->setStringForKey("Base", "coins", "1400"));
    EXPECT_EQ(token(), boundTo("android-id-1"));

    // A launch whose call fails: the record is kept, not emptied and written over.
    newProcess();
    setStaticBool(kPhoneNx, "throwing", true);
    auto fingerprint = [&] { return token() + "/" + boundTo(""); };  // the token and the file's bytes
    const std::string before = fingerprint();
    EXPECT_EQ(store()->stringForKey("Base", "coins"), "");
    EXPECT_FALSE(store()->setStringForKey("Base", "coins", "0"));
    EXPECT_EQ(fingerprint(), before) << "no file or token changed";
    EXPECT_FALSE(pendingJavaException());
    // The call works again: the next save point finds the record.
    setStaticBool(kPhoneNx, "throwing", false);
    callStaticVoid(kPhoneNx, "attachActivity");
    EXPECT_TRUE(store()->writePending());
    EXPECT_EQ(store()->stringForKey("Base", "coins"), "1400");
}
