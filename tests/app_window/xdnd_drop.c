/* A file dropped onto a window the way a file manager drops it, for the window test of a copy
 * dropped onto the game (copy_drop_session.sh): the X drag-and-drop protocol (XDND, version 5)
 * spoken to the target window through the X server -- enter, position, the target's status, drop,
 * the file's address handed over as text/uri-list when the target asks for the selection, and the
 * target's finished. xdotool cannot drag a file, and an event the game pushes to itself is no
 * drop; this is what SDL sees from a real one.
 *
 *   xdnd_drop WINDOW_ID FILE
 *
 * Exit status 0 once the target said it finished (and took the drop), 1 otherwise. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/time.h>

static Display* dpy;
static Window source;
static Window target;

static Atom A(const char* name) { return XInternAtom(dpy, name, False); }

static void Send(const char* type, long l1, long l2, long l3, long l4) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.display = dpy;
    e.xclient.window = target;
    e.xclient.message_type = A(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)source;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy, target, False, NoEventMask, &e);
    XFlush(dpy);
}

/* The next event within `seconds`, or 0. */
static int NextEvent(XEvent* e, double seconds) {
    struct timeval end;
    gettimeofday(&end, NULL);
    double stop = (double)end.tv_sec + (double)end.tv_usec / 1e6 + seconds;
    for (;;) {
        if (XPending(dpy) > 0) {
            XNextEvent(dpy, e);
            return 1;
        }
        struct timeval now;
        gettimeofday(&now, NULL);
        double left = stop - ((double)now.tv_sec + (double)now.tv_usec / 1e6);
        if (left <= 0) {
            return 0;
        }
        int fd = ConnectionNumber(dpy);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        struct timeval wait = {0, (long)(left > 0.05 ? 50000 : left * 1e6)};
        select(fd + 1, &fds, NULL, NULL, &wait);
    }
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: xdnd_drop WINDOW_ID FILE\n");
        return 2;
    }
    dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "xdnd_drop: no display\n");
        return 1;
    }
    target = (Window)strtoul(argv[1], NULL, 0);
    char resolved[PATH_MAX];
    if (realpath(argv[2], resolved) == NULL) {
        fprintf(stderr, "xdnd_drop: no file %s\n", argv[2]);
        return 1;
    }
    char uri[PATH_MAX + 16];
    snprintf(uri, sizeof uri, "file://%s\r\n", resolved);

    source = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, A("XdndSelection"), source, CurrentTime);

    /* Where the drop lands: the middle of the target, in root coordinates. */
    XWindowAttributes at;
    XGetWindowAttributes(dpy, target, &at);
    int rx = 0;
    int ry = 0;
    Window child;
    XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), at.width / 2, at.height / 2, &rx, &ry, &child);

    const Atom uriList = A("text/uri-list");
    Send("XdndEnter", 5L << 24, (long)uriList, 0, 0);
    Send("XdndPosition", 0, ((long)rx << 16) | (ry & 0xFFFF), CurrentTime, (long)A("XdndActionCopy"));

    int accepted = 0;
    int dropped = 0;
    XEvent e;
    while (NextEvent(&e, 10.0)) {
        if (e.type == ClientMessage && e.xclient.message_type == A("XdndStatus")) {
            accepted = (e.xclient.data.l[1] & 1) != 0;
            if (!accepted) {
                fprintf(stderr, "xdnd_drop: the window does not take the drop\n");
                return 1;
            }
            if (!dropped) {
                Send("XdndDrop", 0, CurrentTime, 0, 0);
                dropped = 1;
            }
        } else if (e.type == SelectionRequest) {
            XSelectionRequestEvent* r = &e.xselectionrequest;
            XEvent reply;
            memset(&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = dpy;
            reply.xselection.requestor = r->requestor;
            reply.xselection.selection = r->selection;
            reply.xselection.target = r->target;
            reply.xselection.time = r->time;
            reply.xselection.property = None;
            if (r->target == uriList && r->property != None) {
                XChangeProperty(dpy, r->requestor, r->property, uriList, 8, PropModeReplace, (unsigned char*)uri,
                                (int)strlen(uri));
                reply.xselection.property = r->property;
            }
            XSendEvent(dpy, r->requestor, False, NoEventMask, &reply);
            XFlush(dpy);
        } else if (e.type == ClientMessage && e.xclient.message_type == A("XdndFinished")) {
            printf("xdnd_drop: %s dropped\n", resolved);
            XCloseDisplay(dpy);
            return 0;
        }
    }
    fprintf(stderr, "xdnd_drop: the window %s (accepted %d, dropped %d)\n", dropped ? "never finished" : "never answered",
            accepted, dropped);
    return 1;
}
