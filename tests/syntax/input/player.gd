# SPDX-License-Identifier: MIT
@tool
class_name Player
extends CharacterBody2D
## The player character: moves, jumps and collects coins.
## See [method collect] and [member speed].
## @tutorial: https://example.org/movement

signal coin_collected(total: int)
signal died

enum State { IDLE, RUNNING, JUMPING }

const GRAVITY := 980.0
const MAX_COINS = 0xFF
const FLAGS = 0b0101
const BIG = 1_000_000

@export var speed: float = 220.5
@export_range(0, 10) var lives := 3
@onready var sprite: Sprite2D = $Sprite2D
@onready var label = $"UI/Score Label"
@onready var timer := %RespawnTimer

var state: State = State.IDLE
var coins := 0
var velocity_scale = 1e-2
var tag := &"player"
var path := ^"../World/Spawn"

# TODO: read the key bindings from the settings.
func _ready() -> void:
	timer.timeout.connect(_on_respawn)
	print("ready with %d lives" % lives)


func _physics_process(delta: float) -> void:
	velocity.y += GRAVITY * delta
	var direction := Input.get_axis("move_left", "move_right")
	if direction != 0:
		velocity.x = direction * speed
		state = State.RUNNING
	elif is_on_floor():
		velocity.x = move_toward(velocity.x, 0, speed)
		state = State.IDLE
	else:
		pass
	if Input.is_action_just_pressed("jump") and is_on_floor():
		velocity.y = -420
		state = State.JUMPING
	move_and_slide()


func collect(amount: int = 1) -> int:
	coins = clamp(coins + amount, 0, MAX_COINS)
	coin_collected.emit(coins)
	return coins


func describe() -> String:
	match state:
		State.IDLE:
			return "idle"
		State.RUNNING, State.JUMPING:
			return "moving"
		_:
			return 'unknown\tstate'


func hurt() -> void:
	lives -= 1
	if lives <= 0:
		died.emit()
		await get_tree().create_timer(0.5).timeout
		queue_free()


static func help() -> String:
	return """Arrow keys move,
space jumps."""


func _on_respawn() -> void:
	for i in range(3):
		print(r"raw \n text ", i)
	var scene: PackedScene = preload("res://coin.tscn")
	var pos := Vector2(10, 20) if scene != null else Vector2.ZERO
	assert(pos.x >= 0, "negative position")
	print(PI, TAU, INF, null, true)
