# The heavy debris scene in Godot 3.2, built as bench/physics/HeavySceneBench.cpp and
# tools/peer/bullet/HeavyScene.cpp build it: an 80 x 1 x 80 ground, walls of 40 bricks
# (0.5 x 0.25 x 0.5, mass 0.01) in rows of 12, an impulse on every brick at frame 10, 30 upright
# kinematic capsules walking through; 1,000 steps of 0.02 s, one per frame (run with --fixed-fps 50).
# A step's time is the time between two physics frames. Prints one line: RESULT {json}.
extends Spatial

const BRICKS_PER_WALL = 40
const WALLS_PER_ROW = 12
const CAPSULES = 30
const STEPS = 1000
const IMPULSE_FRAME = 10

var bricks = []
var rows = []
var capsules = []
var frame = 0
var last = 0
var micros = []

func _ready():
	var count = 480
	if OS.has_environment("BRICKS"):
		count = int(OS.get_environment("BRICKS"))
	var ground = StaticBody.new()
	ground.add_child(shape_node(box(Vector3(40, 0.5, 40))))
	ground.translation = Vector3(0, -0.5, 0)
	add_child(ground)
	var brick_box = box(Vector3(0.25, 0.125, 0.25))
	for n in range(count):
		var w = n / BRICKS_PER_WALL
		var i = n % BRICKS_PER_WALL
		var b = RigidBody.new()
		b.mass = 0.01
		b.add_child(shape_node(brick_box))
		b.translation = Vector3(-30 + 5 * (w % WALLS_PER_ROW) + 0.5 * (i % 10), 0.125 + 0.25 * (i / 10),
				10 - 4 * (w / WALLS_PER_ROW))
		add_child(b)
		bricks.append(b)
		rows.append(w / WALLS_PER_ROW)
	var capsule = CapsuleShape.new()
	capsule.radius = 0.4
	capsule.height = 1.0
	for k in range(CAPSULES):
		var body = KinematicBody.new()
		var node = shape_node(capsule)
		node.rotation_degrees = Vector3(90, 0, 0)  # Godot's capsule lies along z
		body.add_child(node)
		body.translation = Vector3(-15 + k, 1, -5)
		add_child(body)
		capsules.append(body)

func box(extents):
	var shape = BoxShape.new()
	shape.extents = extents
	return shape

func shape_node(shape):
	var node = CollisionShape.new()
	node.shape = shape
	return node

func _physics_process(_delta):
	var now = OS.get_ticks_usec()
	if frame > 0:
		micros.append(now - last)
	last = now
	if frame == STEPS:
		finish()
		return
	if frame == IMPULSE_FRAME:
		for n in range(bricks.size()):
			var p = bricks[n].translation
			var from = Vector3(p.x, 0, 12 - 4 * rows[n])
			bricks[n].apply_central_impulse((p - from).normalized() * 0.03)
	for k in range(CAPSULES):
		capsules[k].translation += Vector3(0.1 * sin(0.05 * frame + k), 0, 0.05)
	frame += 1

func finish():
	var sum = 0.0
	for m in micros:
		sum += m
	var sorted = micros.duplicate()
	sorted.sort()
	var awake = 0
	for b in bricks:
		if not b.sleeping:
			awake += 1
	print("RESULT {\"mean_us\": %.1f, \"p99_us\": %.1f, \"awake\": %d}" % [sum / micros.size(),
			sorted[int(micros.size() * 0.99)], awake])
	get_tree().quit()
