#pragma once
// Work the window waits for without freezing: it runs on a worker thread while the window's
// event loop keeps painting and serving timers. Keys and clicks wait in the queue until the work
// is done, so nothing the user does can act on a half-made result.
#include <functional>

void subRunAnswering(const std::function<void()>& work);
