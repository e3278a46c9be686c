#pragma once
// Tests of files the user may not write: the permissions hold for the test's thread even when the
// tests run as root.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, this thread obeys file permissions as any user does, also when the tests run
// as root (whose override of them is dropped from the thread's effective capabilities).
class PermissionsObeyed {
  public:
    PermissionsObeyed() {
        if (::syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct dropped[2] = {mSaved[0], mSaved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            dropped[0].effective &= ~(1u << cap);
        mDropped = ::syscall(SYS_capset, &mHeader, dropped) == 0;
    }
    ~PermissionsObeyed() {
        if (mDropped)
            ::syscall(SYS_capset, &mHeader, mSaved);
    }
    PermissionsObeyed(const PermissionsObeyed&) = delete;
    PermissionsObeyed& operator=(const PermissionsObeyed&) = delete;

  private:
    __user_cap_header_struct mHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct mSaved[2] = {};
    bool mDropped = false;
};
