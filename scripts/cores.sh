#!/usr/bin/env bash
# Prints how many processors the build and the tests may keep busy: the ones this process may run
# on (nproc), or fewer when its control group's CPU quota allows less, as in a container given two
# processors on a large machine, where nproc counts the machine's.
set -euo pipefail
cores=$(nproc)
quota=max
period=100000
if [[ -r /sys/fs/cgroup/cpu.max ]]; then
  read -r quota period </sys/fs/cgroup/cpu.max
elif [[ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us && -r /sys/fs/cgroup/cpu/cpu.cfs_period_us ]]; then
  quota=$(</sys/fs/cgroup/cpu/cpu.cfs_quota_us)
  period=$(</sys/fs/cgroup/cpu/cpu.cfs_period_us)
fi
if [[ $quota != max && $quota -gt 0 && $period -gt 0 ]]; then
  allowed=$(((quota + period - 1) / period))
  ((allowed < cores)) && cores=$allowed
fi
echo "$cores"
