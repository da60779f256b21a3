#pragma once

// Makes the windows of the internal accounts known under their menu's class names.
void registerAccountWindows();
