"""A D-Bus connection for calling a desktop's own interfaces (its
screenshots, its window list, its remote input), over python3-jeepney."""

from harness import need

need("jeepney", "python3-jeepney")

from jeepney import DBusAddress, HeaderFields, MessageType, new_method_call  # noqa: E402
from jeepney.io.blocking import open_dbus_connection  # noqa: E402


class DBusError(RuntimeError):
    pass


def plain(props):
    """An a{sv} dictionary with its variants' values alone."""
    return {k: v[1] for k, v in props.items()}


class Bus:
    def __init__(self, address):
        try:
            self.conn = open_dbus_connection(bus=address, enable_fds=True)
        except OSError:
            raise
        except Exception as e:  # refused in the handshake
            raise DBusError(f"no connection to {address}: {e}") from e

    def close(self):
        self.conn.close()

    def call(self, dest, path, interface, member, sig="", args=(), fds=()):
        """Calls a method and returns its reply's values; fds go with the
        arguments of type h, in order."""
        args = list(args)
        if fds:
            at = iter(fds)
            args = [next(at) if t == "h" else a for t, a in zip(_types(sig), args)]
        msg = new_method_call(DBusAddress(path, bus_name=dest, interface=interface), member,
                              sig or None, tuple(args))
        reply = self.conn.send_and_get_reply(msg, timeout=20)
        if reply.header.message_type == MessageType.error:
            name = reply.header.fields.get(HeaderFields.error_name)
            raise DBusError(f"{name}: {reply.body[0] if reply.body else ''}")
        return reply.body


def _types(sig):
    """The top-level types of a signature: "a{sv}h" gives ["a{sv}", "h"]."""
    out, depth, start = [], 0, 0
    for i, c in enumerate(sig):
        if c == "a":
            continue
        depth += c in "({"
        depth -= c in ")}"
        if depth == 0:
            out.append(sig[start:i + 1])
            start = i + 1
    return out
