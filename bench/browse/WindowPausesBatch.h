#pragma once
// The batch case of windowpausesbench (WindowPausesBatch.cpp).
void windowPausesBatchCase();
