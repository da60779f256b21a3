#pragma once

// Registers the windows of the operators and rights administration, the company settings
// and the navigation chart with the window registry, under the classes the menu table names:
// "用户权限管理" (TFormGxgl), "修改密码" (TFormAppend_user for the logged-in operator),
// "套帐资料设置" (TFormXtsz) and "业务导航图" (TFormDht). Called once before the main window
// runs its first command.
void registerAdministrationWindows();
