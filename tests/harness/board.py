"""The board as the player sees it: where its pieces stand, in client pixels
of the board at 1x (15 twips each), and what a shot shows of them."""

BOARD_POS, BOARD_SIZE = (161, 36), (928, 720)
BOARD_W, BOARD_H = BOARD_SIZE
SPLASH_CLIENT, SPLASH_EDGE = (486, 278), 3  # the client, and the edge drawn round it
SPLASH_SIZE = (SPLASH_CLIENT[0] + 2 * SPLASH_EDGE, SPLASH_CLIENT[1] + 2 * SPLASH_EDGE)
RED, GREEN, WHITE = (255, 0, 0), (0, 128, 0), (255, 255, 255)
# The 27 bricks' top-left corners, nine a row, the first row lowest.
BRICKS = [(104 * c, 96 - 48 * r) for r in range(3) for c in range(9)]
BRICK_W, BRICK_H = 104, 48
BALL_HOME = (456, 624)  # top-left of the 25 px ball on the paddle
BALL_SIZE = 25
PADDLE_HOME, PADDLE_W, PADDLE_TOP, PADDLE_H = 408, 121, 648, 16
MARKERS = [(736, 680), (800, 680), (864, 680)]
LINE1_Y, LINE2_X = 664, 408
SCORE_BOX = (264, 672, 57, 41)
PERIOD_S = 0.015  # one tick of the game's timers
STEP_PX = 10  # medium: 150 twips per tick on both axes
HANDOVER_S = 6.0
STEER_PX = 700 / 15  # the paddle's left edge this far left of the pointer


def brick_centre(k):
    x, y = BRICKS[k]
    return x + BRICK_W // 2, y + BRICK_H // 2


def red_runs(row):
    """(start, length) of each run of True in `row`."""
    runs, x = [], 0
    while x < len(row):
        if row[x]:
            start = x
            while x < len(row) and row[x]:
                x += 1
            runs.append((start, x - start))
        x += 1
    return runs


def bbox(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def reddish(rgb):
    # Red, or a one-pixel red line smoothed over two rows at a fractional scale.
    r, g, b = rgb
    return r >= 200 and g <= 130 and b <= 140


def dark(rgb):
    return max(rgb) < 110  # text ink, not the red of the paddle


def light_blue(samples):
    return all(b >= 200 and b > r + 15 and g > r for r, g, b in samples)


BACKGROUND_SAMPLES = [(x, y) for x in range(10, 920, 60) for y in range(170, 600, 60)]


class Board:
    """The board at 1x in window win of desktop d."""

    def __init__(self, d, win):
        self.s, self.win = d, win

    def at(self, x, y):
        return self.win.x + x, self.win.y + y

    def rgb(self, shot, x, y):
        return shot.rgb(*self.at(x, y))

    def grab(self):
        return self.s.grab()

    def move(self, x, y):
        self.s.move(*self.at(x, y))

    def click(self, x, y, button=1):
        self.s.click(*self.at(x, y), button)

    def press_paddle(self):
        self.click(PADDLE_HOME + PADDLE_W // 2, PADDLE_TOP + PADDLE_H // 2)

    # -- pieces of the board in a shot
    def brick_problems(self, shot):
        problems = []
        for k, (x, y) in enumerate(BRICKS):
            centre = self.rgb(shot, *brick_centre(k))
            if centre != GREEN:
                problems.append(f"brick {k} missing: {centre}")
            elif self.rgb(shot, x, y + 24) != WHITE or self.rgb(shot, x + 52, y) != WHITE:
                problems.append(f"brick {k} has no white border")
        return problems

    def bricks_shown(self, shot):
        return sum(self.rgb(shot, *brick_centre(k)) == GREEN for k in range(len(BRICKS)))

    def markers(self, shot):
        return [self.rgb(shot, x + 12, y + 12) == RED for x, y in MARKERS]

    def paddle(self, shot):
        """(left, caption shown) of the red paddle, or None."""
        row = [self.rgb(shot, x, PADDLE_TOP + 2) == RED for x in range(BOARD_W)]
        runs = [r for r in red_runs(row) if r[1] >= PADDLE_W - 8]
        if len(runs) != 1:
            return None
        left = runs[0][0] - 1  # the face starts one pixel in, after the bevel
        ink = sum(dark(self.rgb(shot, x, y))
                  for x in range(left + 4, left + PADDLE_W - 4)
                  for y in range(PADDLE_TOP + 2, PADDLE_TOP + PADDLE_H - 2))
        return left, ink > 20

    def ball(self, shot, top=0, bottom=PADDLE_TOP):
        """Centre of the red ball above the paddle row, or None."""
        x0, y0 = self.at(0, top)
        hits = shot.find(RED, x0, y0, BOARD_W, bottom - top)
        if not hits:
            return None
        x1, y1, x2, y2 = bbox(hits)
        if not all(BALL_SIZE - 5 <= d <= BALL_SIZE for d in (x2 - x1, y2 - y1)):
            return None  # not the whole ball, or not only the ball
        return (x1 + x2) / 2 - self.win.x, (y1 + y2) / 2 - self.win.y

    def ball_home(self, shot):
        centre = self.ball(shot, BALL_HOME[1] - 5, PADDLE_TOP + 1)
        want = (BALL_HOME[0] + BALL_SIZE / 2 - 0.5, BALL_HOME[1] + (BALL_SIZE - 1) / 2 - 0.5)
        return centre is not None and abs(centre[0] - want[0]) <= 1.5 and \
            abs(centre[1] - want[1]) <= 1.5

    def score_box(self, shot):
        x, y, w, h = SCORE_BOX
        return shot.crop(*self.at(x, y), w, h)

    def score_glyph(self, shot):
        """Bounding box of the ink inside the score box, relative to it."""
        x, y, w, h = SCORE_BOX
        ink = [(i, j) for i in range(3, w - 3) for j in range(3, h - 3)
               if dark(self.rgb(shot, x + i, y + j))]
        return bbox(ink) if ink else None

    def serve_position(self, shot):
        """What differs from a board waiting for a serve."""
        problems = []
        paddle = self.paddle(shot)
        if paddle != (PADDLE_HOME, True):
            problems.append(f"paddle (left, caption) is {paddle}, not ({PADDLE_HOME}, True)")
        if not self.ball_home(shot):
            problems.append(f"ball not on the paddle: {self.ball(shot)}")
        return problems

    def look_problems(self, shot):
        problems = self.brick_problems(shot) + self.serve_position(shot)
        if self.markers(shot) != [True] * 3:
            problems.append(f"markers shown: {self.markers(shot)}")
        for x in (1, 100, 300, 407, 409, 600, 926):
            if self.rgb(shot, x, LINE1_Y) != RED:
                problems.append(f"Line1 not red at x {x}")
        for y in (666, 690, 719):
            if self.rgb(shot, LINE2_X, y) != RED:
                problems.append(f"Line2 not red at y {y}")
        # The score box: a dark frame round one hollow digit.
        x, y, w, h = SCORE_BOX
        if not all(dark(self.rgb(shot, x + i, y)) and dark(self.rgb(shot, x + i, y + h - 1))
                   for i in range(0, w, 7)):
            problems.append("score box has no frame")
        glyph = self.score_glyph(shot)
        if not glyph or not (8 <= glyph[2] - glyph[0] <= 28 and 15 <= glyph[3] - glyph[1]) \
                or dark(self.rgb(shot, x + (glyph[0] + glyph[2]) // 2,
                                 y + (glyph[1] + glyph[3]) // 2)):
            problems.append(f"score box does not show one hollow digit: ink {glyph}")
        # The light-blue picture: bluish everywhere, and a picture, not a fill.
        samples = [self.rgb(shot, x, y) for x, y in BACKGROUND_SAMPLES]
        if not light_blue(samples):
            problems.append(f"background not light blue: {sorted(set(samples))[:4]}")
        if len(set(samples)) < 10:
            problems.append(f"background is flat: {len(set(samples))} colours")
        return problems


class FittedBoard(Board):
    """The board drawn at f screen pixels to each of its own pixels at 1x:
    probes look at the middle of things, which any rounding leaves in place."""

    def __init__(self, d, win, f):
        super().__init__(d, win)
        self.f = f

    def at(self, x, y):
        return self.win.x + round(x * self.f), self.win.y + round(y * self.f)

    def paddle(self, shot):
        """Left edge of the red paddle in board pixels at 1x, or None."""
        left = self.paddle_left(shot)
        return None if left is None else (left - self.win.x) / self.f

    def paddle_left(self, shot):
        """The screen column of the paddle's left edge, its bevel included (a
        lighter red, a device pixel or two wide), or None. Off the first row
        of its upper half that shows its face red across: below the top bevel
        and, whatever the scale, clear of the caption."""
        x0, x1 = max(self.win.x, 0), min(self.win.x + self.win.w, shot.w)
        top = self.at(0, PADDLE_TOP)[1]
        for y in range(max(top, 0), min(top + round(PADDLE_H * self.f / 2) + 1, shot.h)):
            row = [shot.rgb(x, y) == RED for x in range(x0, x1)]
            runs = [r for r in red_runs(row) if r[1] >= (PADDLE_W - 8) * self.f]
            if len(runs) == 1:
                left = x0 + runs[0][0]
                while left > x0 and reddish(shot.rgb(left - 1, y)):
                    left -= 1
                return left
        return None

    def look_problems(self, shot, seen=lambda x, y: True, line=True):
        """The pieces where the layout puts them, probed at their middles;
        only those at board points `seen` says are on the screen."""
        problems = []
        for k in range(len(BRICKS)):
            x, y = brick_centre(k)
            if seen(x, y) and self.rgb(shot, x, y) != GREEN:
                problems.append(f"brick {k} missing")
        for name, (x, y) in (("ball", (BALL_HOME[0] + 12, BALL_HOME[1] + 12)),
                             ("paddle", (PADDLE_HOME + 8, PADDLE_TOP + 8))):
            if seen(x, y) and self.rgb(shot, x, y) != RED:
                problems.append(f"no {name} at {x}, {y}: {self.rgb(shot, x, y)}")
        shown = [self.rgb(shot, x + 12, y + 12) == RED for x, y in MARKERS if seen(x + 12, y + 12)]
        if not all(shown):
            problems.append(f"markers shown: {shown}")
        if line:
            red = [any(self.rgb(shot, x, LINE1_Y + d) == RED for d in (-1, 0, 1))
                   for x in (5, 300, 600, 900)]
            if not all(red):
                problems.append(f"Line1 not red: {red}")
        if not light_blue([self.rgb(shot, x, y) for x, y in BACKGROUND_SAMPLES if seen(x, y)]):
            problems.append("background not light blue")
        return problems

    def strip_problems(self, shot, markers):
        """What is missing of the status strip, down to the client's last row."""
        problems = []
        if self.markers(shot) != markers:
            problems.append(f"markers shown: {self.markers(shot)}, not {markers}")
        line1 = [any(self.rgb(shot, x, LINE1_Y + d) == RED for d in (-1, 0, 1))
                 for x in (5, 300, 600, 900, 925)]
        line2 = [any(self.rgb(shot, LINE2_X + d, y) == RED for d in (-1, 0, 1))
                 for y in (670, 700, 718)]
        if not all(line1) or not all(line2):
            problems.append(f"Line1 {line1}, Line2 {line2}")
        return problems

    def score_columns(self, shot):
        """The score box's ink as (gap by the left border, gap by the right
        border, ink columns), in screen pixels, or a problem."""
        x0, y0 = self.at(SCORE_BOX[0], SCORE_BOX[1])
        x1, y1 = self.at(SCORE_BOX[0] + SCORE_BOX[2], SCORE_BOX[1] + SCORE_BOX[3])
        mid = (y0 + y1) // 2
        # The border: the outermost dark columns at mid-height.
        borders = [x for x in range(x0 - 3, x1 + 3) if dark(shot.rgb(x, mid))]
        if not borders:
            return "no score box"
        left, right = borders[0], borders[-1]
        while dark(shot.rgb(left + 1, mid)):
            left += 1
        while dark(shot.rgb(right - 1, mid)):
            right -= 1
        ink = [x for x in range(left + 1, right)
               if any(dark(shot.rgb(x, y)) for y in range(y0 + 3, y1 - 3))]
        if not ink:
            return "an empty score box"
        return ink[0] - left - 1, right - ink[-1] - 1, len(ink)
