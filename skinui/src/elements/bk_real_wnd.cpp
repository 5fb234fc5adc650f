#include <skinui/bk_real_wnd.h>

void CBkRealWnd::ShowHostedWindow(BOOL) {}
